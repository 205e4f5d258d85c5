// How ads start in whole headless runs with the shipped settings: the initialiser chain waits for the
// consent answer and picks the ad configuration by the reward apps the desktop plays as installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

// The remote config is named by its path under SIXTHS_SOURCE_DIR, so it does not depend on where a
// test writes its copy of the settings.
nlohmann::json ShippedSettings() {
  std::ifstream in(std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "settings.json");
  auto json = nlohmann::json::parse(in);
  json["servers"]["embedded"]["remoteConfigFile"] =
      (std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "remote_config.json").string();
  return json;
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(AdStartRunTest, AdsWaitForTheConsentAnswerAndAReturningPlayersStoredAnswerStartsThem) {
  TempDirectory data;
  const auto settings = data.WriteFile("settings.json", ShippedSettings().dump());
  // The calls share one data directory, so what one run stores is there for the next. Their order
  // matters: the first leaves without an answer, the second gives one and the third relies on it.
  const auto run = [&](const std::string& name, const std::string& script) {
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--config", settings.string(), "--headless", "--script",
                                    data.WriteFile(name, script).string()});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda that
    // returns the output cannot do.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return outcome.out;
  };
  // The panel is up and the gate long passed: nothing has started ads yet.
  const std::string unanswered = run("wait.txt", "wait 8\nquit\n");
  EXPECT_TRUE(Has(unanswered, "###AdInit AdNetworksGDPRInitializer : cond: False initedAlre: False")) << unanswered;
  EXPECT_FALSE(Has(unanswered, "### [ADS]: INIT\n")) << unanswered;
  EXPECT_FALSE(Has(unanswered, "###AdnetwInitializer: Init with")) << unanswered;

  // Declining personalised ads starts them with that answer as the consent.
  const std::string declined = run("decline.txt", "wait 3\ntoggle AdsToggle\nclick AcceptButton\nwait 2\nquit\n");
  const std::size_t answered = declined.find("###GDPRConsent: submitUserConsentAds called with value:False");
  // The searches below start at this position, so a match also proves that the ads started after
  // the answer. Without a found position they would have nowhere to start.
  ASSERT_NE(answered, std::string::npos) << declined;
  EXPECT_NE(declined.find("### [ADS]: INIT   banner-main  False", answered), std::string::npos) << declined;
  EXPECT_NE(declined.find("### [ADS]: AdUnits Inited!", answered), std::string::npos) << declined;

  // This script clicks nothing. The consent False in the INIT line can only come from what the
  // declining run left in the data directory.
  const std::string again = run("again.txt", "wait 8\nquit\n");
  EXPECT_FALSE(Has(again, "#GDPR_Consent: Request data")) << again;
  EXPECT_TRUE(Has(again, "### [ADS]: INIT   banner-main  False")) << again;
  EXPECT_TRUE(Has(again, "###AdnetwInitializer: check OK")) << again;
}

TEST(AdStartRunTest, TheRewardAppsInstalledChooseTheAdConfiguration) {
  struct Row {
    const char* name;
    std::vector<std::string> installed;
    // A configuration taken out of the settings file.
    std::string removed;
    std::string initLine;
    std::string interstitial;
  };
  // The last two rows have the same apps installed. With its configuration in place the pair gives
  // inter-both; with settingsBoth erased it falls back to the default settings and to inter-main,
  // the unit also used when no app is installed.
  const std::vector<Row> rows = {
      {"none", {}, "", "Init with AdsSettingsNone", "inter-main"},
      {"tallowby", {"com.brackenfold.quarrix"}, "", "Init with AdsSettingsTallowby", "inter-tallowby"},
      {"fernwick", {"com.fernwick.app"}, "", "Init with AdsSettingsFernwick", "inter-fernwick"},
      {"both", {"com.fernwick.app", "com.brackenfold.quarrix"}, "", "Init with AdsSettingsBoth", "inter-both"},
      {"both, left out", {"com.fernwick.app", "com.brackenfold.quarrix"}, "settingsBoth", "Init with default settings",
       "inter-main"},
  };
  TempDirectory data;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto json = ShippedSettings();
    // These runs have no script to answer a consent panel, so the ads must be able to start
    // without one.
    json["ads"]["mediation"]["consentDialogState"] = "doesNotApply";
    json["sdk"]["packageManager"]["installed"] = row.installed;
    if (!row.removed.empty()) json["scene"]["adInitializers"]["appDependent"].erase(row.removed);
    const auto settings = data.WriteFile("settings.json", json.dump());
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--config", settings.string(), "--headless", "--seconds", "9"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The newline ends the match at the end of the log line, so a longer configuration name with
    // the same beginning would not pass.
    EXPECT_TRUE(Has(outcome.out, "###AdnetwInitializer: " + row.initLine + "\n")) << outcome.out;
    EXPECT_TRUE(Has(outcome.out, "[ad-network] interstitial " + row.interstitial + " load requested")) << outcome.out;
    EXPECT_TRUE(Has(outcome.out, "###AdnetwInitializer: check OK")) << outcome.out;
  }
}

}  // namespace
}  // namespace sixths
