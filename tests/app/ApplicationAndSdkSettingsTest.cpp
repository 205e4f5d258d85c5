/*
 * Checks how the application and sdk sections of the settings are read, both from the shipped file
 * and from JSON given inline, and which values are refused. The parsed sections are turned into
 * options through their Options() methods, and one set is handed to a DesktopPackageManager to see
 * it act on them. The fixture listens to the log during each test, so a load can also be checked
 * for silence.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/Settings.h"
#include "platform/engine/Application.h"
#include "platform/sdk/DesktopPackageManager.h"
#include "platform/engine/Debug.h"

namespace sixths {
namespace {

class ApplicationAndSdkSettingsTest : public ::testing::Test {
 protected:
  // The sink is registered with Debug and not with this object, so TearDown has to take it out
  // again or it would go on collecting during later tests.
  void SetUp() override { Debug::AddSink(log_); }
  void TearDown() override { Debug::RemoveSink(log_); }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(ApplicationAndSdkSettingsTest, ShippedFileHoldsTheDefaults) {
  // Finding the file and loading it can each fail, and Value() is used straight after, so both are
  // fatal assertions.
  const auto file = Settings::DefaultFile();
  ASSERT_TRUE(file) << file.ErrorMessage();
  const auto settings = Settings::Load(file.Value());
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  EXPECT_EQ(settings.Value().application.packageId, Application::IDENTIFIER_DEFAULT);
  const auto options = settings.Value().sdk.advertisingId.Options();
  EXPECT_EQ(options.errorsFirst, 0);
  EXPECT_EQ(options.delaySeconds, 0.f);
  EXPECT_FALSE(options.neverAnswer);
  const auto packages = settings.Value().sdk.packageManager.Options();
  EXPECT_TRUE(packages.installed.empty());
  EXPECT_EQ(packages.storeAddress, IPackageManager::STORE_ADDRESS_DEFAULT);
  EXPECT_EQ(settings.Value().sdk.facebook.Options().loginOutcome, DesktopFacebookSdk::LoginOutcome::Ask);
  // Loading the shipped file must not log a single line, not even a warning.
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ApplicationAndSdkSettingsTest, ValuesAreReadAndChecked) {
  const auto parsed = Settings::Parse(
      R"({"application": {"packageId": "com.example.ring"},
          "sdk": {"advertisingId": {"errorsFirst": 2, "delaySeconds": 1.5, "neverAnswer": true},
                  "packageManager": {"installed": ["com.fernwick.app"], "storeAddress": "http://127.0.0.1:8470"},
                  "facebook": {"initSeconds": 0.25, "loginOutcome": "cancel"}}})",
      "s.json");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  EXPECT_EQ(parsed.Value().application.packageId, "com.example.ring");
  const auto options = parsed.Value().sdk.advertisingId.Options();
  EXPECT_EQ(options.errorsFirst, 2);
  // 1.5 and the 0.25 below are exact in binary, so comparing floats for equality is sound here.
  EXPECT_EQ(options.delaySeconds, 1.5f);
  EXPECT_TRUE(options.neverAnswer);
  const auto facebook = parsed.Value().sdk.facebook.Options();
  EXPECT_EQ(facebook.initSeconds, 0.25f);
  EXPECT_EQ(facebook.loginOutcome, DesktopFacebookSdk::LoginOutcome::Cancel);
  DesktopPackageManager packages(parsed.Value().sdk.packageManager.Options());
  EXPECT_TRUE(packages.IsInstalled("com.fernwick.app").Value());
  EXPECT_FALSE(packages.IsInstalled("com.brackenfold.quarrix").Value());
  EXPECT_TRUE(packages.IsInstalled(Application::identifier()).Value()) << "the running application is installed";
  // The page address is the configured storeAddress, then the store's path, then the package id as
  // the query.
  EXPECT_EQ(packages.StorePageUrl("com.fernwick.app"), "http://127.0.0.1:8470/store/apps/details?id=com.fernwick.app");

  struct Row {
    const char* text;
    const char* message;
  };
  // Each row breaks one rule, and its message gives the file name, the dotted path of the key and
  // the reason. Zero is the lowest number allowed: the shipped file has 0 for errorsFirst, while
  // -1 is refused. Outcome names are case-sensitive: "cancel" was read above, but "Accept" is not
  // taken for accept.
  const Row rows[] = {
      {R"({"application": {"packageId": ""}})", "s.json: application.packageId: must not be empty"},
      {R"({"sdk": {"advertisingId": {"errorsFirst": -1}}})", "s.json: sdk.advertisingId.errorsFirst: must be 0 or more"},
      {R"({"sdk": {"advertisingId": {"delaySeconds": -0.5}}})", "s.json: sdk.advertisingId.delaySeconds: must be 0 or more"},
      {R"({"sdk": {"advertisingId": {"neverAnswer": 1}}})", "s.json: sdk.advertisingId.neverAnswer: expected true or false"},
      {R"({"sdk": {"packageManager": {"installed": [""]}}})", "s.json: sdk.packageManager.installed: a package id must not be empty"},
      {R"({"sdk": {"packageManager": {"storeAddress": "play.google.com"}}})",
       "s.json: sdk.packageManager.storeAddress: must be an http:// or https:// address"},
      {R"({"sdk": {"facebook": {"loginOutcome": "Accept"}}})",
       "s.json: sdk.facebook.loginOutcome: \"Accept\" is not one of ask, accept, cancel, error"},
      {R"({"sdk": {"facebook": {"initSeconds": -1}}})", "s.json: sdk.facebook.initSeconds: must be 0 or more"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto bad = Settings::Parse(row.text, "s.json");
    ASSERT_FALSE(bad);
    // rfind from position 0 can match only at the very start, so this tests for a prefix and lets
    // the message go on after it.
    EXPECT_EQ(bad.ErrorMessage().rfind(row.message, 0), 0u) << bad.ErrorMessage();
  }
}

}  // namespace
}  // namespace sixths
