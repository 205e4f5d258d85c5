// The chain of initialisers in front of the ads manager, with the real VPN gate and consent flow on
// the manual clock: ads start once, after the gate has passed and the ads answer is known, with the
// answer as the consent value and the settings that fit the reward apps installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "kit/AdNetworks/AdNetworksGDPRInitializer.h"
#include "kit/AdNetworks/AdNetworksManagerVpnInitializer.h"
#include "kit/AdNetworks/AdnetworksAppdependentInitializer.h"
#include "kit/consent/GDPRConsent.h"
#include "kit/consent/VpnCheckerController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/ServerAddresses.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "support/FakePackageManager.h"
#include "support/PollUntil.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "tools/devserver/DevServer.h"

namespace sixths::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using AppLink = AdnetworksAppdependentInitializer;

// The prefixes under which the links log, used to build the expected lines. The last link writes
// under two of them: APP for its conditions, and OWN for its choice of settings and the later
// check.
constexpr const char* VPN = "###AdInit AdNetworksManagerVpnInitializer : ";
constexpr const char* GDPR = "###AdInit AdNetworksGDPRInitializer : ";
constexpr const char* APP = "###AdInit AdnetworksAppdependentInitializer : ";
constexpr const char* OWN = "###AdnetwInitializer: ";

// The links in the order a request passes through them, on its way to the manager. The pointers
// are borrowed: the components belong to their scene objects and must not be deleted here.
struct Chain {
  AdNetworksManagerVpnInitializer* vpn = nullptr;
  AdNetworksGDPRInitializer* gdpr = nullptr;
  AppLink* app = nullptr;
};

class InitializerChainTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_TRUE(server_.Start(0).Ok());
    HttpClient::SetDefault(&client_);
    // Replies from the local server arrive in real time, while the game clock moves only when a
    // test steps it. Waiting up to 20 ms per poll while a request is pending keeps the game clock
    // from running far ahead of the reply.
    Engine::AddPollHook([this] {
      if (client_.Pending() > 0) client_.WaitForResults(20ms);
      client_.Poll();
    });
    ServerAddresses::Set({server_.BaseUrl(), server_.BaseUrl(), server_.BaseUrl(), ""});
    plugin_->answerWith = "38400000-8cf0-11bd-b23e-10b96e40000d";
    IAdvertisingIdPlugin::Install(plugin_);
    IPackageManager::Install(packages_);
    // Only loopback and a wired interface, the plain case in which the gate passes. The test of a
    // closed gate adds a tunnel interface to these two.
    Interfaces({"lo", "eth0"});
  }
  void TearDown() override {
    // The scene goes first, so that its components are gone before the client and the server they
    // talk to are taken away.
    ManagerFixture::TearDown();
    HttpClient::SetDefault(nullptr);
    server_.Stop();
    ServerAddresses::Set({});
    NetworkInterfaces::Reset();
    DesktopNativePopups::Shared().Clear();
  }

  static void Interfaces(const std::vector<std::string>& names) {
    std::vector<NetworkInterface> list;
    for (const auto& name : names) list.push_back(NetworkInterface::Active(name));
    NetworkInterfaces::Replace(std::move(list));
  }
  // The answers a returning player gave last time.
  static void StoreAnswers(bool ads, bool analytics = true) {
    PlayerPrefs::SetInt(GDPRConsent::KEY_CONSENT_SAVED, 1);
    PlayerPrefs::SetInt(GDPRConsent::KEY_ADS_LAST_TIME, ads ? 1 : 0);
    PlayerPrefs::SetInt(GDPRConsent::KEY_ANALYTICS_LAST_TIME, analytics ? 1 : 0);
  }

  // The ads manager (not starting by itself), the gate and the consent flow, as the scene has them.
  void StartServices() {
    manager = MakeManager([](AdNetworksManager& m) { m.autoInitialize = false; });
    GameObject::Create("VpnCheckerController")->AddComponent<VpnCheckerController>()->isLog = false;
    consent = GameObject::Create("GDPRConsent")->AddComponent<GDPRConsent>();
  }
  // The three links, made from the tail so that each finds its next link as it wakes; only the head
  // starts by itself. A slot named in `unset` stays empty.
  Chain StartChain(const std::vector<std::string>& unset = {}) {
    Chain chain;
    chain.app = StartAppLink(unset);
    chain.gdpr = GameObject::Create("AdNetworksGDPRInitializer")->AddComponent<AdNetworksGDPRInitializer>();
    GameObject* vpnObject = GameObject::Create("AdNetworksManagerVpnInitializer");
    // While the object is inactive the component does not wake, so the flag is in place by the
    // time SetActive(true) wakes it.
    vpnObject->SetActive(false);
    chain.vpn = vpnObject->AddComponent<AdNetworksManagerVpnInitializer>();
    chain.vpn->isAutoInitOnConditions = true;
    vpnObject->SetActive(true);
    return chain;
  }
  // The last link alone, its four containers named "AdsSettings" + slot, each with units of its own.
  static AppLink* StartAppLink(const std::vector<std::string>& unset = {}) {
    GameObject* appObject = GameObject::Create("AdnetworksAppdependentInitializer");
    // Kept inactive for the same reason: the four slots have to be filled before the link wakes.
    appObject->SetActive(false);
    auto* app = appObject->AddComponent<AppLink>();
    for (auto [name, slot] : {std::pair{"None", &app->_settingsNone}, std::pair{"Tallowby", &app->_settingsTallowby},
                              std::pair{"Fernwick", &app->_settingsFernwick}, std::pair{"Both", &app->_settingsBoth}}) {
      // A skipped slot keeps its null pointer. A filled one carries its name in its unit ids too:
      // "None" gives the container "AdsSettingsNone" with the banner "banner-None", so the
      // manager's log shows which settings it was started with.
      if (std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
      const std::string suffix = name;
      *slot = std::make_shared<AdnetworksSettingContainer>(
          AdnetworksSettingContainer{"AdsSettings" + suffix, MakeSettings("banner-" + suffix, "inter-" + suffix, "rewarded-" + suffix)});
    }
    appObject->SetActive(true);
    return app;
  }
  // The SDK reports ready (the consent flow started it a few frames after its start, and listens from
  // then on) and the main thread takes the report.
  void ReportSdk(ConsentDialogState state = ConsentDialogState::Applies) {
    Pump(AdNetworksManager::SDK_START_WAIT_FRAMES + 2);
    // Set before the report goes out, because the listeners read the configuration when they are
    // told that the SDK is ready.
    sdk->configuration.consentDialogState = state;
    sdk->ReportInitialized();
    Pump(2);
  }
  // Steps until `seconds` of game time have passed since the clock's start.
  void StepTo(double seconds) {
    while (Time::time() < seconds) Pump(1);
  }
  // The chain's lines, in order, from the log.
  [[nodiscard]] Lines ChainLines() const {
    // Log order is kept and nothing is merged, so comparing the whole list checks the order of the
    // steps and also that no further step was logged. Lines from the manager and the gate have
    // other prefixes and are left out.
    Lines lines;
    for (const auto& line : LogLines()) {
      if (line.starts_with("###AdInit ") || line.starts_with(OWN)) lines.push_back(line);
    }
    return lines;
  }
  [[nodiscard]] int ManagerInits() const {
    int count = 0;
    // The whole line has to match, because the manager also logs a longer line beginning with the
    // same words, followed by the banner id and the consent value, which would be counted as a
    // second start.
    for (const auto& line : LogLines()) count += line == "### [ADS]: INIT" ? 1 : 0;
    return count;
  }

  DevServer server_;
  HttpClient client_;
  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
  std::shared_ptr<test::FakePackageManager> packages_ = std::make_shared<test::FakePackageManager>();
  AdNetworksManager* manager = nullptr;
  GDPRConsent* consent = nullptr;
};

TEST_F(InitializerChainTest, AnAnswerBeforeTheGateWaitsForItAndThenGoesStraightThrough) {
  StoreAnswers(true);
  StartServices();
  const Chain chain = StartChain();
  StepTo(0.5);
  ReportSdk();
  // Just before the gate's delay is over: the answer is known by now, so the gate is the only
  // thing holding ads back.
  StepTo(VpnCheckerController::START_CHECK_DELAY - 0.2);
  EXPECT_TRUE(chain.gdpr->isConditionsMet());
  EXPECT_FALSE(manager->isInitAllowed()) << "ads started before the gate passed";
  EXPECT_FALSE(manager->IsAdsAllowed()) << "the allow checker lets ads through while the gate has not passed";
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(manager->IsAdsAllowed());
  EXPECT_EQ(manager->adUnitsCurrent(), chain.app->_settingsNone->settings);
  EXPECT_TRUE(LogContains("### [ADS]: INIT   banner-None  True"));
  // The last link compares the settings only after this delay; without the step the final "check
  // OK" line would be missing.
  StepSeconds(AppLink::CHECK_DELAY);
  // The last link has nothing to wait for and is ready first. The consent link gets its answer
  // while no request is waiting, so its "Conditions met" is not followed by "OnConditions
  // init...". Once the gate passes, the request runs from the head to the manager without a stop.
  const Lines expected = {
      std::string(APP) + "Conditions met",
      std::string(GDPR) + "OnGdprConsent True",
      std::string(GDPR) + "Conditions met",
      std::string(VPN) + "Test Passed - INIT NEXT",
      std::string(VPN) + "Conditions met",
      std::string(VPN) + "OnConditions init...",
      std::string(VPN) + "Initialize +sett gdpr: True",
      std::string(VPN) + "Initalize... 2",
      std::string(GDPR) + "Initialize +sett gdpr: True",
      std::string(GDPR) + "Initalize... 2",
      std::string(OWN) + "Init with AdsSettingsNone",
      std::string(OWN) + "check OK",
  };
  EXPECT_EQ(ChainLines(), expected);
  EXPECT_EQ(ManagerInits(), 1);
}

// Whether the stored answer gave analytics consent.
class ImpressionConsentTest : public InitializerChainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImpressionConsentTest, AnImpressionIsAnAnalyticsEventOnlyWithAnalyticsConsent) {
  const bool analyticsGiven = GetParam();
  StoreAnswers(true, analyticsGiven);
  StartServices();
  StartChain();
  StepTo(0.5);
  ReportSdk();
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  ASSERT_TRUE(manager->IsInitialized());
  sdk->ReportRevenue(AdFormat::Banner, AdImpression{"Sim Banner", "banner-None", "banner", 0.0004, "exact", "", "", ""});
  Pump(2);
  int impressions = 0;
  for (const auto& event : analytics->Events()) impressions += event.name == "ad_impression" ? 1 : 0;
  EXPECT_EQ(impressions, analyticsGiven ? 1 : 0);
  EXPECT_EQ(LogContains(std::string(IAdUnitCaller::LOG_PREFIX) + "Skip ad_impression: no analytics consent"), !analyticsGiven);
}
INSTANTIATE_TEST_SUITE_P(Answers, ImpressionConsentTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AnalyticsGiven" : "AnalyticsRefused"; });

TEST_F(InitializerChainTest, AGateBeforeTheAnswerParksTheRequestUntilTheAnswerReplacesTheConsent) {
  StoreAnswers(false);
  StartServices();
  const Chain chain = StartChain();
  // The SDK has not reported yet, so the gate passes while the consent link still has no answer to
  // give.
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  EXPECT_TRUE(VpnCheckerController::Existing()->isTestPassed());
  EXPECT_FALSE(manager->isInitAllowed());
  ReportSdk();
  StepSeconds(0.5);
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(LogContains("### [ADS]: INIT   banner-None  False"));
  // The head sends its own value, True. The consent link asks for the answer, puts False in place
  // of True and stops at "cond: False", keeping the request. The answer then replays it as far as
  // the manager. When the second announcement comes, "initedAlre: True" ends the replay in this
  // link, so the manager starts once.
  const Lines expected = {
      std::string(APP) + "Conditions met",
      std::string(VPN) + "Test Passed - INIT NEXT",
      std::string(VPN) + "Conditions met",
      std::string(VPN) + "OnConditions init...",
      std::string(VPN) + "Initialize +sett gdpr: True",
      std::string(VPN) + "Initalize... 2",
      std::string(GDPR) + "###Force get gdpr",
      std::string(GDPR) + "Initialize +sett gdpr: False",
      std::string(GDPR) + "cond: False initedAlre: False",
      // The stored answers are announced as the SDK reports, then the parked request is replayed.
      std::string(GDPR) + "OnGdprConsent False",
      std::string(GDPR) + "Conditions met",
      std::string(GDPR) + "OnConditions init...",
      std::string(GDPR) + "Initialize +sett gdpr: False",
      std::string(GDPR) + "Initalize... 2",
      std::string(OWN) + "Init with AdsSettingsNone",
      // The forced re-announcement comes too, and finds the request passed on already.
      std::string(GDPR) + "OnGdprConsent False",
      std::string(GDPR) + "Conditions met",
      std::string(GDPR) + "OnConditions init...",
      std::string(GDPR) + "Initialize +sett gdpr: False",
      std::string(GDPR) + "cond: True initedAlre: True",
  };
  EXPECT_EQ(ChainLines(), expected);
  EXPECT_EQ(ManagerInits(), 1);
  EXPECT_FALSE(chain.gdpr->isConsent());
}

TEST_F(InitializerChainTest, AGateAlreadyPassedWhenTheChainStartsLetsItStartAtOnce) {
  StartServices();
  // No answers are stored here. Where the consent dialog does not apply the ads answer comes out
  // as True, as the INIT line at the end shows.
  ReportSdk(ConsentDialogState::DoesNotApply);
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  ASSERT_TRUE(VpnCheckerController::Existing()->isTestPassed());
  // Cleared so that the absence checked below concerns the new chain alone and not what was logged
  // before it existed.
  ClearLog();
  const Chain chain = StartChain();
  Pump(2);
  // A link made this late cannot count on hearing the gate change, so it has to read the gate's
  // present state; two frames are enough for that.
  EXPECT_TRUE(chain.vpn->isConditionsMet());
  EXPECT_TRUE(chain.vpn->isInitializedAlready());
  EXPECT_FALSE(LogContains(std::string(VPN) + "Test Passed - INIT NEXT")) << "the gate's change came before the link listened";
  StepSeconds(0.5);
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(LogContains("### [ADS]: INIT   banner-None  True"));
}

TEST_F(InitializerChainTest, ASecondAnnouncementReplaysTheRequestButInitialisesNothingAgain) {
  StoreAnswers(true);
  StartServices();
  const Chain chain = StartChain();
  ReportSdk();
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  ASSERT_TRUE(manager->IsInitialized());
  // The first start is wiped from the log, so a count of 0 below means that no further start
  // followed.
  ClearLog();
  consent->GetConsent();
  Pump(2);
  // The replay ends in the consent link. There are no lines from the last link, which shows that
  // the request was not handed on a second time.
  const Lines expected = {
      std::string(GDPR) + "OnGdprConsent True",
      std::string(GDPR) + "Conditions met",
      std::string(GDPR) + "OnConditions init...",
      std::string(GDPR) + "Initialize +sett gdpr: True",
      std::string(GDPR) + "cond: True initedAlre: True",
  };
  EXPECT_EQ(ChainLines(), expected);
  EXPECT_EQ(ManagerInits(), 0);
  EXPECT_EQ(manager->adUnitsCurrent(), chain.app->_settingsNone->settings);
}

TEST_F(InitializerChainTest, AGateThatNeverPassesKeepsAdsClosed) {
  // The server's refusal and the tunnel interface are both in place before the gate is created, so
  // its first check already meets them.
  server_.SetValidUser(false);
  Interfaces({"lo", "eth0", "tun0"});
  StoreAnswers(true);
  StartServices();
  const Chain chain = StartChain();
  ReportSdk();
  // Waits until the server has seen the request and its reply has been taken in. Without this the
  // checks below could succeed merely because the gate had no reply yet.
  ASSERT_TRUE(test::PollUntil([this] { Pump(1); }, [this] { return server_.Requests(DevRoute::ValidUser).size() >= 1 && client_.Pending() == 0; }));
  StepSeconds(10);
  EXPECT_FALSE(VpnCheckerController::Existing()->isTestPassed());
  // The answer alone is not enough: the consent link is ready, but no request reaches it while the
  // head is held back.
  EXPECT_TRUE(chain.gdpr->isConditionsMet());
  EXPECT_FALSE(chain.vpn->isConditionsMet());
  EXPECT_FALSE(manager->isInitAllowed());
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_FALSE(manager->IsAdsAllowed());
  EXPECT_EQ(ManagerInits(), 0);
}

TEST_F(InitializerChainTest, WithoutTheConsentLinkTheHeadStartsTheManagerDirectly) {
  StartServices();
  auto* vpn = GameObject::Create("AdNetworksManagerVpnInitializer")->AddComponent<AdNetworksManagerVpnInitializer>();
  vpn->isAutoInitOnConditions = true;
  ReportSdk();
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  // No answer was asked for: the manager gets the head's own consent value and its default settings.
  ASSERT_TRUE(manager->IsInitialized());
  // There is no last link to choose a container, so the manager falls back on the settings it was
  // made with.
  EXPECT_EQ(manager->adUnitsCurrent(), manager->SettingsDefault());
  EXPECT_TRUE(LogContains("### [ADS]: INIT   banner-1  True"));
  EXPECT_FALSE(consent->isConsentAdsSet());
}

// --- Settings by the reward apps installed -------------------------------------------------------

struct SettingsRow {
  const char* name;
  std::vector<std::string> installed;
  std::vector<std::string> unset;
  bool failQueries;
  // The container's name; empty: the manager's default settings.
  std::string chosen;
};

// The test framework finds this by its name and prints the row's name in messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SettingsRow& row, std::ostream* out) { *out << row.name; }

class AppDependentSettingsTest : public InitializerChainTest, public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(AppDependentSettingsTest, TheInstalledAppsChooseTheSettingsAndTheCheckAgrees) {
  const SettingsRow& row = GetParam();
  // Installed before the services start, because the last link asks the package manager when it
  // chooses the settings.
  packages_->installed = {row.installed.begin(), row.installed.end()};
  packages_->failQueries = row.failQueries;
  StartServices();
  const Chain chain = StartChain(row.unset);
  ReportSdk(ConsentDialogState::DoesNotApply);
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  ASSERT_TRUE(manager->IsInitialized());
  // Looks the expected settings up by container name. Unset slots are passed over, and an empty
  // name matches no container, so the row with the missing Tallowby slot ends at the manager's
  // defaults.
  const std::shared_ptr<AdsSettings> expected = [&]() -> std::shared_ptr<AdsSettings> {
    for (const auto* slot : {&chain.app->_settingsNone, &chain.app->_settingsTallowby, &chain.app->_settingsFernwick,
                             &chain.app->_settingsBoth}) {
      if (*slot && (*slot)->name == row.chosen) return (*slot)->settings;
    }
    return manager->SettingsDefault();
  }();
  EXPECT_EQ(manager->adUnitsCurrent(), expected);
  EXPECT_TRUE(LogContains(std::string(OWN) + (row.chosen.empty() ? "Init with default settings" : "Init with " + row.chosen)));
  // The check makes the choice again from the apps installed. Nothing has changed since the start,
  // so both choices have to agree.
  StepSeconds(AppLink::CHECK_DELAY);
  EXPECT_TRUE(LogContains(std::string(OWN) + "check OK"));
  EXPECT_FALSE(LogContains(std::string(OWN) + AppLink::WRONG_SETTINGS));
}

// Two rows cover the edges. With the Tallowby slot unset the manager's defaults are used and not
// some other container. When the query fails, the installed Fernwick app counts as absent and the
// "None" settings are chosen. The row names become part of the test names, which may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Installed, AppDependentSettingsTest,
    ::testing::Values(SettingsRow{"none", {}, {}, false, "AdsSettingsNone"},
                      SettingsRow{"tallowby", {AppLink::PACKAGE_TALLOWBY}, {}, false, "AdsSettingsTallowby"},
                      SettingsRow{"fernwick", {AppLink::PACKAGE_FERNWICK}, {}, false, "AdsSettingsFernwick"},
                      SettingsRow{"both", {AppLink::PACKAGE_FERNWICK, AppLink::PACKAGE_TALLOWBY}, {}, false, "AdsSettingsBoth"},
                      SettingsRow{"tallowby_slot_unset", {AppLink::PACKAGE_TALLOWBY}, {"Tallowby"}, false, ""},
                      SettingsRow{"query_fails", {AppLink::PACKAGE_FERNWICK}, {}, true, "AdsSettingsNone"}),
    [](const ::testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

TEST_F(InitializerChainTest, SettingsThatNoLongerFitAreReportedAndLeftAlone) {
  StartServices();
  const Chain chain = StartChain();
  ReportSdk(ConsentDialogState::DoesNotApply);
  StepTo(VpnCheckerController::START_CHECK_DELAY + 1);
  // Asserted first, so that the mismatch found later can only come from the app installed after
  // this point.
  ASSERT_EQ(manager->adUnitsCurrent(), chain.app->_settingsNone->settings);
  // A reward app arrives before the check: the check chooses afresh and finds the manager on the old.
  packages_->installed.insert(AppLink::PACKAGE_FERNWICK);
  StepSeconds(AppLink::CHECK_DELAY);
  EXPECT_TRUE(LogContains(std::string(OWN) + AppLink::WRONG_SETTINGS));
  EXPECT_FALSE(LogContains(std::string(OWN) + "check OK"));
  // The fresh choice would be the Fernwick settings, but the check only logs the difference; the
  // manager is not started again and keeps its units.
  EXPECT_EQ(manager->adUnitsCurrent(), chain.app->_settingsNone->settings);
}

TEST_F(InitializerChainTest, TheCheckWaitsForTheManagerEveryFiveSeconds) {
  manager = MakeManager([](AdNetworksManager& m) { m.autoInitialize = false; });
  AppLink* app = StartAppLink();
  // The link is started directly, without the gate or the consent link, while the SDK has not
  // reported and the manager therefore cannot be ready.
  app->Initialize(true);
  // Three checks fall due in this time and find no initialised manager, so none of them may give a
  // verdict.
  StepSeconds(3 * AppLink::CHECK_DELAY);
  EXPECT_FALSE(LogContains(std::string(OWN) + "check OK"));
  ReportSdk(ConsentDialogState::DoesNotApply);
  StepSeconds(AppLink::CHECK_DELAY);
  const Lines lines = ChainLines();
  // One more delay after the report is enough for the check to succeed, and the earlier attempts
  // must not have left extra checks behind that would log the line again.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(OWN) + "check OK"), 1);
}

}  // namespace
}  // namespace sixths::testing
