// The ads manager through the handle the game uses: the handle's registration rule, initialisation
// against the SDK's readiness, the gates between a request and the SDK, the allow checkers, the
// ads-enabled flag, the not-ready popup and the revenue event.
#include "kit/AdNetworks/AdNetworksManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/RewardedAdUnit.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace sixths::testing {
namespace {

// A stand-in for an expansion layer that registers itself in front of the manager.
class LayerStub : public Behaviour, public IAdnetworksManager {
 public:
  // Both bases offer gameObject(), so this override joins them. The qualified call reaches the
  // component's own version; an unqualified one would call itself without end. The registration
  // log takes the layer's name from this object.
  [[nodiscard]] GameObject* gameObject() const override { return Component::gameObject(); }
  void HideBanner() override {}
  void ShowBanner(const std::string&, const std::string&, bool) override {}
  void ShowInterstitial(const std::string&) override {}
  void ShowInterstitial(std::function<void()>, const std::string&) override {}
  void ShowRewardedVideo(std::function<void(bool)>, const std::string&, bool, const std::string&,
                         std::function<void()>) override {}
  bool IsInterstitialLoaded(const std::string&) override { return false; }
  bool IsRewardedVideoReady(const std::string&) override { return false; }
  bool RewardedVideoLoaded(const std::string&) override { return false; }
  BannerAdUnit* GetBanner(const std::string&) override { return nullptr; }
  InterstitialAdUnit* GetInterstitial(const std::string&) override { return nullptr; }
  RewardedAdUnit* GetRewardedVideo(const std::string&) override { return nullptr; }
};

// The lines of the ads log, without the prefix, in order.
std::vector<std::string> AdsLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  const std::string prefix(IAdUnitCaller::LOG_PREFIX);
  for (const std::string& line : lines) {
    // rfind with position 0 can match nowhere but at the start, so a line that merely contains the
    // prefix further on is left out.
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  }
  return out;
}

// Compares whole lines, so a message with extra text around the expected words does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class AdNetworksManagerTest : public ManagerFixture {};

TEST_F(AdNetworksManagerTest, CurrentIsTheSingletonUntilALayerRegistersAndTheFirstRegistrationWins) {
  AdNetworksManager* manager = MakeManager();
  EXPECT_EQ(AdNetworksManager::Current(), manager);

  auto* first = GameObject::Create("CapLayer")->AddComponent<LayerStub>();
  auto* second = GameObject::Create("OtherLayer")->AddComponent<LayerStub>();
  AdNetworksManager::SetCurrent(first);
  // A second registration is refused and logged, not treated as an error: the handle keeps
  // pointing at the first layer.
  AdNetworksManager::SetCurrent(second);

  EXPECT_EQ(AdNetworksManager::Current(), first);
  EXPECT_TRUE(LogContains("Set CurrentManager: CapLayer"));
  EXPECT_TRUE(LogContains("###AdNetworks: CurrentManager alreday set to : CapLayer   Can't set to OtherLayer"));
}

TEST_F(AdNetworksManagerTest, CurrentMakesTheManagerWhenTheSceneHasNone) {
  IAdnetworksManager* current = AdNetworksManager::Current();
  ASSERT_NE(current, nullptr);
  // Existing() returns the same object afterwards, so the manager made on demand is the singleton
  // and not a throwaway.
  EXPECT_EQ(current, AdNetworksManager::Existing());
  EXPECT_TRUE(LogContains(std::string(IAdUnitCaller::LOG_PREFIX) + "Awake Adnetworks"));
}

TEST_F(AdNetworksManagerTest, InitializeWaitsForTheSdkEveryThreeTenthsThenCompletesATenthLater) {
  // Automatic initialisation is off so that the Initialize call below, with its own settings and
  // consent value, is the one being timed.
  AdNetworksManager* manager = MakeManager([](AdNetworksManager& m) { m.autoInitialize = false; });
  manager->InitializeMaxSdk();
  auto settings = MakeSettings("b-9", "", "");
  manager->Initialize(settings, false);
  // A full second covers several 0.3 s retries. While the SDK has not reported ready, they leave
  // the current units unset as well as the initialised flag.
  StepSeconds(1.0);
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(manager->adUnitsCurrent(), nullptr);
  EXPECT_EQ(sdk->CountOf("Initialize"), 1);  // the start routine asked, three frames in

  // Cleared just before the SDK reports, so all the expected lines, the first INIT included, must
  // be logged after the gate opens.
  ClearLog();
  sdk->ReportInitialized();
  // The next 0.3 s retry passes the gate; the completion follows a tenth of a second later.
  const float ready = Time::time();
  while (manager->adUnitsCurrent() == nullptr && Time::time() - ready < 0.5f) StepFrames(1);
  EXPECT_EQ(manager->adUnitsCurrent(), settings);
  // At worst the report lands right after a retry, giving a full 0.3 s, plus one frame of 1/60 s
  // for the step that notices it.
  EXPECT_LE(Time::time() - ready, 0.3f + 1.f / 60.f);
  // The units are in place before the manager calls itself initialised. The two steps below reach
  // 0.07 s and 0.12 s, on either side of the tenth of a second.
  EXPECT_FALSE(manager->IsInitialized());
  StepSeconds(0.07);
  EXPECT_FALSE(manager->IsInitialized());
  StepSeconds(0.05);
  EXPECT_TRUE(manager->IsInitialized());

  const std::vector<std::string> expected = {"MAX Sdk INITED",
                                             "INIT",
                                             "INIT   b-9  False",
                                             "INIT sub to max init event",
                                             "MaxSdk initialized! Consent: Unknown Init AdUnits!",
                                             "INIT 2",
                                             "INIT set consent",
                                             "AdUnits Inited!"};
  std::vector<std::string> got;
  // Keeps the expected lines and ignores others logged in between. A repeated expected line is
  // kept too, so the comparison catches duplicates as well as a wrong order.
  for (const std::string& line : AdsLines(LogLines())) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) got.push_back(line);
  }
  EXPECT_EQ(got, expected);
  // The SDK is told about consent once even though the caller passed false.
  EXPECT_EQ(sdk->CountOf("SetHasUserConsent"), 1);
  StepSeconds(1.0);
  EXPECT_EQ(sdk->CountOf("CreateBanner", "b-9"), 1);  // the unit started loading
}

TEST_F(AdNetworksManagerTest, InitializeWithoutSettingsUsesTheDefaultAndAutoInitializeGivesConsent) {
  AdNetworksManager* manager = MakeManager();
  BringUp();
  ASSERT_TRUE(manager->IsInitialized());
  // The same settings object is used, not a copy of it.
  EXPECT_EQ(manager->adUnitsCurrent(), manager->settingsDefault);
  EXPECT_TRUE(LogContains(std::string(IAdUnitCaller::LOG_PREFIX) + "INIT   banner-1  True"));
  // Held in a local so that begin, end and the iterator found below all belong to one list.
  auto calls = sdk->Calls();
  auto consent = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == "SetHasUserConsent"; });
  ASSERT_NE(consent, calls.end());
  EXPECT_EQ(consent->argument, "true");
}

TEST_F(AdNetworksManagerTest, RequestsBeforeInitialisation) {
  AdNetworksManager* manager = MakeManager();
  IAdnetworksManager* ads = AdNetworksManager::Current();
  bool closed = false;
  bool rewardedCalled = false;
  bool errorCalled = false;

  // The three requests fare differently this early: the banner is remembered, the interstitial is
  // dropped, and the rewarded video is dropped with a popup for the player.
  ads->ShowBanner("", "", true);
  ads->ShowInterstitial([&] { closed = true; }, "");
  ads->ShowRewardedVideo([&](bool) { rewardedCalled = true; }, "", false, "", [&] { errorCalled = true; });
  Pump(2);
  const auto lines = AdsLines(LogLines());
  EXPECT_TRUE(Has(lines, "Waiting for init"));
  EXPECT_TRUE(Has(lines, "Not initialized!"));
  ASSERT_EQ(popups->showing.size(), 1u);  // the not-ready popup
  EXPECT_EQ(popups->showing.back().buttons, std::vector<std::string>{"Ok"});
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);

  // The banner waits for the initialisation, then (forced) for its first load, and is shown.
  BringUp();
  ASSERT_TRUE(manager->IsInitialized());
  Pump(3);
  EXPECT_TRUE(Has(AdsLines(LogLines()), "Show Banner after waitInit "));
  EXPECT_GE(sdk->CountOf("ShowBanner", BANNER_ID), 1);
  // Initialisation does not replay the dropped requests. Their callbacks are never run, so a
  // caller must not wait on them to go on with the game.
  EXPECT_FALSE(closed);
  EXPECT_FALSE(rewardedCalled);
  EXPECT_FALSE(errorCalled);
}

TEST_F(AdNetworksManagerTest, InterstitialGatesInOrder) {
  AdNetworksManager* manager = MakeManager();
  BringUp();
  IAdnetworksManager* ads = AdNetworksManager::Current();
  ASSERT_TRUE(ads->IsInterstitialLoaded(""));
  ASSERT_TRUE(ads->RewardedVideoLoaded(""));

  // A rewarded video on screen keeps the interstitial back.
  ads->ShowRewardedVideo([](bool) {}, "", false, "", nullptr);
  Pump(2);
  // The step below depends on this: without a video on screen the interstitial would go through.
  ASSERT_TRUE(manager->IsShowingRewardedVideo());
  ClearLog();
  ads->ShowInterstitial("");
  EXPECT_TRUE(Has(AdsLines(LogLines()), "Not showing interstitial! (Rewarded is showing now!)"));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
  // The video has to be closed first, or the later requests would be held back by it and not by
  // the flag under test.
  ASSERT_TRUE(sdk->Close());
  Pump(3);

  // The ads-enabled flag comes first: disabled, the request stops before anything else is asked.
  manager->SetAdsEnabled(false);
  ClearLog();
  ads->ShowInterstitial("");
  // The whole log is compared, which shows that no later gate was reached; a loaded check, for
  // example, would have a chance to add its own line.
  EXPECT_EQ(AdsLines(LogLines()), (std::vector<std::string>{"Show Interstitial ...", "NoAds"}));

  manager->SetAdsEnabled(true);
  ads->ShowInterstitial("");
  Pump(2);
  // Counts over the whole test, so it also confirms that neither of the two refused requests
  // reached the SDK late.
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", INTER_ID), 1);
}

TEST_F(AdNetworksManagerTest, DisableAdsHidesBannersAndRefusesBannersAndInterstitialsButNotRewarded) {
  AdNetworksManager* manager = MakeManager();
  BringUp();
  IAdnetworksManager* ads = AdNetworksManager::Current();
  ads->ShowBanner("", "", false);
  Pump(2);
  manager->DisableAds();
  // The default of 1 means enabled, so a result of 0 shows that the switch was really stored and
  // would be found at the next start.
  EXPECT_EQ(PlayerPrefs::GetInt("ALLINONE_ADS_ENABLED", 1), 0);
  EXPECT_GE(sdk->CountOf("HideBanner", BANNER_ID), 1);

  ClearLog();
  // Drops the ShowBanner call made before the ads were disabled; otherwise the zero count below
  // could not hold.
  sdk->ClearCalls();
  ads->ShowBanner("", "", false);
  ads->ShowInterstitial("");
  bool rewarded = false;
  // Rewarded videos are not covered by the flag: the request reaches the SDK, and closing the
  // video still brings the player's reward.
  ads->ShowRewardedVideo([&](bool r) { rewarded = r; }, "", false, "", nullptr);
  Pump(2);
  const auto lines = AdsLines(LogLines());
  EXPECT_TRUE(Has(lines, "#ADS: Calling banner but ads are not enabled"));
  EXPECT_TRUE(Has(lines, "NoAds"));
  EXPECT_EQ(sdk->CountOf("ShowBanner"), 0);
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd", REWARDED_ID), 1);
  ASSERT_TRUE(sdk->Close());
  Pump(3);
  EXPECT_TRUE(rewarded);
}

TEST_F(AdNetworksManagerTest, AllowCheckersAnswerWithTheLastRegisteredOne) {
  AdNetworksManager* manager = MakeManager();
  std::vector<std::string> asked;
  // With no checker registered, ads are allowed.
  EXPECT_TRUE(manager->IsAdsAllowed());
  manager->AddAdsAllowChecker([&] { asked.push_back("first"); return false; });
  manager->AddAdsAllowChecker([&] { asked.push_back("second"); return true; });
  // Every checker is called, in the order of registration, but the last answer stands: false then
  // true gives true. The third checker turns the result to false in the same way. A checker added
  // later can therefore overrule an earlier refusal.
  EXPECT_TRUE(manager->IsAdsAllowed());
  EXPECT_EQ(asked, (std::vector<std::string>{"first", "second"}));
  manager->AddAdsAllowChecker([] { return false; });
  EXPECT_FALSE(manager->IsAdsAllowed());
}

TEST_F(AdNetworksManagerTest, ARefusingCheckerKeepsLoadsAndShowsFromTheSdk) {
  AdNetworksManager* manager = MakeManager();
  bool allowed = false;
  // Captured by reference, so changing `allowed` below takes effect the next time the manager
  // asks.
  manager->AddAdsAllowChecker([&] { return allowed; });
  BringUp();
  // A refusing checker does not stop initialisation; it stops the loads that the units would then
  // start.
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_EQ(sdk->CountOf("LoadInterstitial"), 0);
  EXPECT_EQ(sdk->CountOf("LoadRewardedAd"), 0);
  EXPECT_TRUE(Has(AdsLines(LogLines()), "interstitial : Ads not allowed!"));

  // Allowed again, the units' retries load them, and a video then plays.
  allowed = true;
  StepSeconds(2.5);
  Pump(3);
  ASSERT_TRUE(AdNetworksManager::Current()->RewardedVideoLoaded(""));
  // The checker is asked again at show time. The video is loaded by now, so the refusal below
  // comes from the checker and not from an empty unit.
  allowed = false;
  AdNetworksManager::Current()->ShowRewardedVideo([](bool) {}, "", false, "", nullptr);
  Pump(2);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd"), 0);
  EXPECT_TRUE(Has(AdsLines(LogLines()), "rewarded : MaxRewarded NotAllowed"));
}

TEST_F(AdNetworksManagerTest, RewardedNotLoadedShowsThePopupAndCallsNeitherCallback) {
  MakeManager();
  // BringUp is not used here, because the test needs a manager that is initialised while its units
  // are still waiting for an ad.
  sdk->ReportInitialized();
  StepSeconds(1.6);  // initialised, nothing answers the loads
  IAdnetworksManager* ads = AdNetworksManager::Current();
  // The unit itself exists, so the popup below is caused by the missing ad and not by a missing
  // unit.
  ASSERT_NE(ads->GetRewardedVideo(""), nullptr);
  bool called = false;
  ads->ShowRewardedVideo([&](bool) { called = true; }, "", true, "", [&] { called = true; });
  Pump(2);
  ASSERT_EQ(popups->showing.size(), 1u);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd"), 0);
  // Both callbacks write to the same flag, so one check covers them. The caller learns nothing
  // from the manager; the popup is the only reaction.
  EXPECT_FALSE(called);
}

TEST_F(AdNetworksManagerTest, ARevenueReportIsOneImpressionEventWithTenParametersInOrder) {
  MakeManager();
  BringUp();
  const AdImpression impression{"Sim Video", REWARDED_ID, "rewarded", 0.0172, "exact", "net-plc", "plc", "cr-7"};
  sdk->ReportRevenue(AdFormat::Rewarded, impression);
  Pump(1);

  const auto events = analytics->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ad_impression");
  // Platform and currency are not part of the SDK's report; the event adds them. The other eight
  // values pass through unchanged, with the revenue as a number and the rest as text.
  const std::vector<std::pair<std::string, AnalyticsParameter::Value>> expected = {
      {"ad_platform", std::string("MaxAds")}, {"ad_source", std::string("Sim Video")},
      {"ad_unit_name", std::string(REWARDED_ID)}, {"ad_format", std::string("rewarded")},
      {"value", 0.0172}, {"currency", std::string("USD")}, {"precision", std::string("exact")},
      {"NetworkPlacement", std::string("net-plc")}, {"Placement", std::string("plc")},
      {"CreativeIdentifier", std::string("cr-7")}};
  // Stops the test on a wrong count, so the loop below cannot index past the end of the
  // parameters.
  ASSERT_EQ(events[0].parameters.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(events[0].parameters[i].name, expected[i].first);
    EXPECT_EQ(events[0].parameters[i].value, expected[i].second);
  }
  EXPECT_TRUE(LogContains(std::string(IAdUnitCaller::LOG_PREFIX) + "Send ad_impression"));
}

TEST_F(AdNetworksManagerTest, ASettingsSwapStartsTheNewUnitsOnceAndKeepsOneRevenueSubscription) {
  AdNetworksManager* manager = MakeManager();
  BringUp();
  auto swapped = MakeSettings("", "inter-2", "");
  // The SDK is ready by now, so the new settings are current as soon as the call returns, with no
  // 0.3 s wait.
  manager->Initialize(swapped, true);
  EXPECT_EQ(manager->adUnitsCurrent(), swapped);
  StepSeconds(0.2);
  Pump(2);
  // One load means the new unit was started once. A second start would ask the SDK for the same ad
  // again.
  EXPECT_EQ(sdk->CountOf("LoadInterstitial", "inter-2"), 1);
  EXPECT_TRUE(AdNetworksManager::Current()->IsInterstitialLoaded(""));

  sdk->ReportRevenue(AdFormat::Interstitial, AdImpression{"n", "inter-2", "interstitial", 0.01, "", "", "", ""});
  Pump(1);
  // A subscription added for each Initialize would turn this single report into two events and
  // count the revenue twice.
  EXPECT_EQ(analytics->Events().size(), 1u);
}

TEST_F(AdNetworksManagerTest, PauseForAdsIsAnnouncedOnlyToSubscribers) {
  AdNetworksManager* manager = MakeManager();
  BringUp();
  int pauses = 0;
  // Nobody has subscribed yet: the trigger logs its first line but not the OK line.
  manager->TriggerPauseForAds();
  manager->onPauseForAds.Subscribe([&] { ++pauses; });
  // Showing an interstitial announces the pause by itself. With the manual call that makes two
  // triggers, of which one found a subscriber.
  AdNetworksManager::Current()->ShowInterstitial("");
  Pump(1);
  EXPECT_EQ(pauses, 1);
  const auto lines = AdsLines(LogLines());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Trigger paause for ads"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Triggered paause for ads OK"), 1);
}

TEST_F(AdNetworksManagerTest, TheBannerOverlayFollowsTheBannerWhenNotAlwaysShown) {
  // With the always-shown setting off, the overlay depends on the banner alone, which is what the
  // three checks follow.
  AdNetworksManager* manager = MakeManager([](AdNetworksManager& m) { m.isShowBannerOverlayAlways = false; });
  BringUp();
  EXPECT_FALSE(manager->showBannerOverlayNow());
  AdNetworksManager::Current()->ShowBanner("", "", false);
  Pump(2);
  EXPECT_TRUE(manager->showBannerOverlayNow());
  AdNetworksManager::Current()->HideBanner();
  // No frame is pumped after HideBanner, so the overlay state has to change within the call.
  EXPECT_FALSE(manager->showBannerOverlayNow());
}

}  // namespace
}  // namespace sixths::testing
