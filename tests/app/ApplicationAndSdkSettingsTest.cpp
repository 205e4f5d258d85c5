#include <gtest/gtest.h>

#include <memory>

#include "app/Settings.h"
#include "platform/engine/Debug.h"

namespace sixths {
namespace {

class ApplicationAndSdkSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::AddSink(log_); }
  void TearDown() override { Debug::RemoveSink(log_); }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(ApplicationAndSdkSettingsTest, ShippedFileHoldsTheDefaults) {
  const auto file = Settings::DefaultFile();
  ASSERT_TRUE(file) << file.ErrorMessage();
  const auto settings = Settings::Load(file.Value());
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  EXPECT_EQ(settings.Value().application.packageId, Application::IDENTIFIER_DEFAULT);
  const auto options = settings.Value().sdk.advertisingId.Options();
  EXPECT_EQ(options.errorsFirst, 0);
  EXPECT_EQ(options.delaySeconds, 0.f);
  EXPECT_FALSE(options.neverAnswer);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ApplicationAndSdkSettingsTest, ValuesAreReadAndChecked) {
  const auto parsed = Settings::Parse(
      R"({"application": {"packageId": "com.example.ring"},
          "sdk": {"advertisingId": {"errorsFirst": 2, "delaySeconds": 1.5, "neverAnswer": true}}})",
      "s.json");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  EXPECT_EQ(parsed.Value().application.packageId, "com.example.ring");
  const auto options = parsed.Value().sdk.advertisingId.Options();
  EXPECT_EQ(options.errorsFirst, 2);
  EXPECT_EQ(options.delaySeconds, 1.5f);
  EXPECT_TRUE(options.neverAnswer);

  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {R"({"application": {"packageId": ""}})", "s.json: application.packageId: must not be empty"},
      {R"({"sdk": {"advertisingId": {"errorsFirst": -1}}})", "s.json: sdk.advertisingId.errorsFirst: must be 0 or more"},
      {R"({"sdk": {"advertisingId": {"delaySeconds": -0.5}}})", "s.json: sdk.advertisingId.delaySeconds: must be 0 or more"},
      {R"({"sdk": {"advertisingId": {"neverAnswer": 1}}})", "s.json: sdk.advertisingId.neverAnswer: expected true or false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto bad = Settings::Parse(row.text, "s.json");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.ErrorMessage().rfind(row.message, 0), 0u) << bad.ErrorMessage();
  }
}

}  // namespace
}  // namespace sixths
