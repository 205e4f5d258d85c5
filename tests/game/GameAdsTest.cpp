// The game's ads through the ads manager, as a player meets them: the banner at start-up, the
// interstitials at the breaks and the continue offer with its clock, over the recording SDK.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameFixture.h"
#include "game/GameConfig.h"
#include "game/Prefs.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/INativePopupPlugin.h"
#include "platform/ui/CanvasGroup.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingMediationSdk.h"
#include "support/ScriptedNativePopups.h"

namespace sixths::testing {
namespace {

class GameAdsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    sdk = std::make_shared<test::RecordingMediationSdk>();
    sdk->autoAnswer = true;
    IMediationSdk::Install(sdk);
    IFirebaseAnalytics::Install(std::make_shared<test::RecordingAnalytics>());
    popups = std::make_shared<test::ScriptedNativePopups>();
    INativePopupPlugin::Install(popups);
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    if (AdNetworksManager* live = AdNetworksManager::Existing()) live->Reset();
    sdk->Drain();
    Reachability::Force(std::nullopt);
    IMediationSdk::Install(nullptr);
    IFirebaseAnalytics::Install(nullptr);
    INativePopupPlugin::Install(nullptr);
    GameFixture::TearDown();
  }

  // The manager with the units given (empty id: none of that format), the SDK started, then the
  // game; returns once the units have loaded.
  void StartWithAds(const std::string& banner = "banner-1", const std::string& inter = "inter-1",
                    const std::string& rewarded = "rewarded-1") {
    GameObject* object = GameObject::Create("AdNetworks");
    object->SetActive(false);
    manager = object->AddComponent<AdNetworksManager>();
    auto settings = std::make_shared<AdsSettings>();
    if (!banner.empty()) settings->_bannerUnits._adUnit = std::make_unique<MaxAdsBannerUnit>("", banner);
    if (!inter.empty()) settings->_interstitialUnits._adUnit = std::make_unique<MaxAdsInterstitialAdUnit>("", inter);
    if (!rewarded.empty()) settings->_rewardedVideoUnits._adUnit = std::make_unique<MaxAdsRewardedAdUnit>("", rewarded);
    manager->settingsDefault = settings;
    object->SetActive(true);
    manager->InitializeMaxSdk();
    BuildScene();
    continueScreen = GameObject::Create("ContinueScreen");
    continueScreen->AddComponent<CanvasGroup>();
    continueScreen->SetActive(false);
    controller().continueObj = continueScreen;
    RunFor(4.0);
  }
  // Steps `seconds` of frames, each after the SDK's answers so far were delivered: the double answers
  // on its own thread, which the manual clock would otherwise outrun.
  void RunFor(double seconds) {
    const double end = Time::unscaledTimeAsDouble() + seconds;
    while (Time::unscaledTimeAsDouble() < end) {
      sdk->Drain();
      StepFrames(1);
    }
  }
  void Pump(int frames = 2) {
    sdk->Drain();
    StepFrames(frames);
  }
  // Runs out of moves and steps to the moment after it (the interstitial closed at once).
  void RunOutOfMoves() {
    controller().OutofMove();
    RunFor(MainController::OUT_OF_MOVE_DELAY + 0.05);
    Pump();
    if (sdk->Showing()) sdk->Close();
    Pump();
  }
  [[nodiscard]] bool Offered() const { return continueScreen->activeSelf(); }
  void SetMaxContinues(int value) { GameConfig::instance->maxWatchAdToContinue = value; }

  std::shared_ptr<test::RecordingMediationSdk> sdk;
  std::shared_ptr<test::ScriptedNativePopups> popups;
  AdNetworksManager* manager = nullptr;
  GameObject* continueScreen = nullptr;
};

TEST_F(GameAdsTest, StartUpAsksForTheBannerOnlyWhenABannerUnitIsConfigured) {
  StartWithAds();
  // Asked as the board is laid out, shown once the manager is initialised and the banner loaded.
  EXPECT_TRUE(LogContains("### [ADS]: Show Banner (s)   0.3166667"));
  EXPECT_TRUE(LogContains("### [ADS]: Show Banner after waitInit "));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
}

TEST_F(GameAdsTest, NoBannerUnitNoBannerRequestAndNoInterstitialUnitNoInterstitialRequest) {
  StartWithAds("", "", "rewarded-1");
  controller().OnPauseClick();
  RunOutOfMoves();
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find("Show Banner"), std::string::npos) << line;
    EXPECT_EQ(line.find("Show Interstitial"), std::string::npos) << line;
  }
}

TEST_F(GameAdsTest, BreaksAskForAnInterstitial) {
  StartWithAds();
  controller().OnPauseClick();
  Pump();
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", "inter-1"), 1);
  sdk->Close();
  Pump();
  controller().OnPauseClose();

  // A completed level: the interstitial comes with the level-change call a second later.
  ClearLog();
  controller().SetScore(controller().fullScore);
  RunFor(MainController::LEVEL_CHANGE_DELAY - 0.1);
  EXPECT_FALSE(LogContains("### [ADS]: Show Interstitial ..."));
  RunFor(0.15);
  EXPECT_TRUE(LogContains("### [ADS]: Show Interstitial ..."));

  // A return from the background asks half a second later.
  ClearLog();
  Application::NotifyPause(true);
  Application::NotifyPause(false);
  EXPECT_TRUE(LogContains("On Application Pause"));
  RunFor(MainController::RESUME_INTERSTITIAL_DELAY + 0.05);
  EXPECT_TRUE(LogContains("### [ADS]: Show Interstitial ..."));

  // The end of a full-screen ad's own pause does not.
  ClearLog();
  Application::NotifyPauseForFullscreenAd(true);
  Application::NotifyPauseForFullscreenAd(false);
  RunFor(MainController::RESUME_INTERSTITIAL_DELAY + 0.05);
  EXPECT_FALSE(LogContains("### [ADS]: Show Interstitial ..."));
}

TEST_F(GameAdsTest, AcceptedContinueClearsTheBoardAndKeepsThePieces) {
  StartWithAds();
  for (int i = 0; i < 6; ++i) Lay(i, {{SliceType::Slice1, 0}});
  const Turn current = controller().currentTurn;
  const int score = controller().Score();
  const unsigned game = controller().gameNumber();
  RunOutOfMoves();
  ASSERT_TRUE(Offered());
  EXPECT_GT(controller().clockTime, 0.f);

  controller().OnContinue();
  Pump();
  ASSERT_EQ(sdk->Showing(), std::optional<std::string>("rewarded-1"));
  ASSERT_TRUE(sdk->Close());  // watched: the reward first
  Pump();
  RunFor(MainController::CONTINUE_GRANT_DELAY + 0.05);
  EXPECT_FALSE(controller().hasNoMove);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0) << "slot " << i;
  EXPECT_EQ(controller().currentTurn, current);
  EXPECT_EQ(controller().Score(), score);
  EXPECT_EQ(controller().gameNumber(), game);
  EXPECT_EQ(controller().numWatchAdToContinue, 1);
  RunFor(0.5);
  EXPECT_FALSE(Offered());
}

TEST_F(GameAdsTest, AVideoClosedEarlyLeavesTheOfferUpWithItsClockStopped) {
  StartWithAds();
  RunOutOfMoves();
  RunFor(1.0);
  controller().OnContinue();
  Pump();
  sdk->grantReward = false;
  ASSERT_TRUE(sdk->Close());
  Pump();
  const float left = controller().clockTime;
  RunFor(MainController::CLOCK_FULL_TIME + 1.0);
  EXPECT_TRUE(Offered());
  EXPECT_TRUE(controller().hasNoMove);
  EXPECT_EQ(controller().clockTime, left);
  // The player may tap Continue again (autoplay does).
  EXPECT_TRUE(controller().isContinueOffered());
}

TEST_F(GameAdsTest, TheClockRunningOutStartsANewGameAtTheSameLevel) {
  PlayerPrefs::SetInt(Prefs::CURRENT_LEVEL_KEY, 4);
  StartWithAds();
  const unsigned game = controller().gameNumber();
  RunOutOfMoves();
  ASSERT_TRUE(Offered());
  RunFor(MainController::CLOCK_FULL_TIME - 0.2);
  EXPECT_EQ(controller().gameNumber(), game);
  RunFor(0.3 + MainController::FADE_TIME);
  EXPECT_FALSE(Offered());
  EXPECT_EQ(controller().gameNumber(), game + 1);
  EXPECT_EQ(controller().Score(), 0);
  EXPECT_EQ(Prefs::CurrentLevel(), 4);
  // A tap after the clock ran out is ignored.
  controller().OnContinue();
  Pump();
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd"), 0);
}

TEST_F(GameAdsTest, NoVideoAtContinueStartsOneNewGameAtOnce) {
  StartWithAds();
  const unsigned game = controller().gameNumber();
  RunOutOfMoves();
  ASSERT_TRUE(Offered());
  manager->SetBlockLoading(true);
  controller().OnContinue();
  EXPECT_EQ(controller().gameNumber(), game + 1);
  RunFor(MainController::CLOCK_FULL_TIME + 1.0);
  EXPECT_EQ(controller().gameNumber(), game + 1);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd"), 0);
}

TEST_F(GameAdsTest, NoOfferWithoutAVideoOrContinuesLeft) {
  const struct {
    const char* name;
    int maxContinues;
    bool blockLoading;
  } rows[] = {{"no video loaded", 1, true}, {"maxWatchAdToContinue 0", 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartWithAds();
    SetMaxContinues(row.maxContinues);
    manager->SetBlockLoading(row.blockLoading);
    const unsigned game = controller().gameNumber();
    RunOutOfMoves();
    EXPECT_FALSE(Offered());
    EXPECT_EQ(controller().gameNumber(), game + 1);
    TearDown();
    SetUp();
  }
}

TEST_F(GameAdsTest, TheContinueCountResetsWithEveryNewGame) {
  StartWithAds();
  SetMaxContinues(1);
  const auto continueOnce = [&] {
    controller().OnContinue();
    Pump();
    ASSERT_TRUE(sdk->Close());
    Pump();
    RunFor(MainController::CONTINUE_GRANT_DELAY + 0.05);
    RunFor(2.5);  // the video reloads
    Pump();
  };
  RunOutOfMoves();
  ASSERT_TRUE(Offered());
  continueOnce();
  const unsigned game = controller().gameNumber();

  RunOutOfMoves();  // the one continue of this game is used
  EXPECT_FALSE(Offered());
  EXPECT_EQ(controller().gameNumber(), game + 1);
  EXPECT_EQ(controller().numWatchAdToContinue, 0);

  RunFor(1.0);
  RunOutOfMoves();  // a new game: a continue again
  EXPECT_TRUE(Offered());
}

}  // namespace
}  // namespace sixths::testing
