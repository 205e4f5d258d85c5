#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "kit/consent/GDPRConsent.h"
#include "support/TempDirectory.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

// Headless runs of the game with the shipped settings: consent applies, the embedded server serves
// the texts. A first run answers the panel by script; a second run in the same data folder asks no
// more and announces the stored answers.
class ConsentRunTest : public ::testing::Test {
 protected:
  ProcessOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data_.Path().string(), "--headless"});
    return RunSixths(args);
  }
  ProcessOutcome Script(const std::string& name, const std::string& text) {
    return Run({"--script", files_.WriteFile(name, text).string()});
  }
  std::string Pref(const std::string& key) { return Run({"prefs", "get", key}).out; }

  TempDirectory data_;
  TempDirectory files_;
};

bool Has(const ProcessOutcome& outcome, const std::string& text) {
  return outcome.out.find(text) != std::string::npos || outcome.err.find(text) != std::string::npos;
}

TEST_F(ConsentRunTest, AFreshStartAsksAndASecondStartAnnouncesTheStoredAnswers) {
  const auto first = Script("answer.txt", "wait 3\ntoggle AdsToggle\nclick AcceptButton\nwait 0.5\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Has(first, "###Show Consent")) << first.out;
  EXPECT_TRUE(Has(first, "#GDPR_Consent: Data retrieved OK: ")) << first.out;
  // The analytics answer reaches the scene's event logger, which waits for it, before the ads answer.
  EXPECT_TRUE(Has(first, "###GDPRConsent: submitUserConsentAnalytics called with value:True\n"
                         "Analytics [FirebaseLogger]: onConsentAnalytics True\n"
                         "Analytics [FirebaseLogger]: Initialization...\n"
                         "###GDPRConsent: submitUserConsentAds called with value:False\n"
                         "###GDPRConsent: INVOKE onAdsConsent\n"))
      << first.out;
  EXPECT_FALSE(Has(first, "script:")) << first.err;
  EXPECT_EQ(Pref("_isConsentSaved"), "1\n");
  EXPECT_EQ(Pref("_isAdsEnabledLastTime"), "0\n");
  EXPECT_EQ(Pref("_isAnalyticsEnabledLastTime"), "1\n");

  // No panel this time: the accept button is not there to be clicked.
  const auto second = Script("again.txt", "wait 3\nclick AcceptButton\nquit\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Has(second, "###GDPRConsent: submitUserConsentAnalytics called with value:True\n"
                          "Analytics [FirebaseLogger]: onConsentAnalytics True\n"
                          "Analytics [FirebaseLogger]: Initialization...\n"
                          "###GDPRConsent: submitUserConsentAds called with value:False\n"))
      << second.out;
  EXPECT_FALSE(Has(second, "#GDPR_Consent: Request data")) << second.out;
  EXPECT_TRUE(Has(second, "script: click AcceptButton: no active object has this name")) << second.err;
}

// A company whose name marks the storage host takes its texts from `servers.consentStorage`: a real
// run against a development server there shows the panel and, answered, starts ads.
TEST_F(ConsentRunTest, TheStorageAddressServesTheTextsWhenTheCompanyAsksForIt) {
  DevServer storage;
  ASSERT_TRUE(storage.Start(0).Ok());
  std::ifstream in(std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "settings.json");
  auto json = nlohmann::json::parse(in);
  json["application"]["companyName"] = "Dorvel Games";
  json["servers"]["consentStorage"] = storage.BaseUrl();
  json["servers"]["embedded"]["remoteConfigFile"] =
      (std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "remote_config.json").string();
  const auto settings = files_.WriteFile("storage.json", json.dump());
  const auto outcome = Run({"--config", settings.string(), "--script",
                            files_.WriteFile("accept.txt", "wait 3\nclick AcceptButton\nwait 1\nquit\n").string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const auto requests = storage.Requests(DevRoute::ConsentText);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, GDPRConsent::PATH_DORVEL);
  EXPECT_TRUE(Has(outcome, "#GDPR_Consent: Request " + storage.BaseUrl() + GDPRConsent::PATH_DORVEL)) << outcome.out;
  EXPECT_TRUE(Has(outcome, "#GDPR_Consent: Data retrieved OK: ")) << outcome.out;
  EXPECT_FALSE(Has(outcome, "script:")) << outcome.err;
  EXPECT_TRUE(Has(outcome, "### [ADS]: AdUnits Inited!")) << outcome.out;
}

TEST_F(ConsentRunTest, ToggleNamesASwitch) {
  const auto outcome = Script("wrong.txt", "wait 3\ntoggle AcceptButton\ntoggle NoSuchSwitch\nquit\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(Has(outcome, "script: toggle AcceptButton: no active switch has this name")) << outcome.err;
  EXPECT_TRUE(Has(outcome, "script: toggle NoSuchSwitch: no active switch has this name")) << outcome.err;
  EXPECT_EQ(Run({"prefs", "get", "_isConsentSaved"}).exitCode, 1);
}

}  // namespace
}  // namespace sixths
