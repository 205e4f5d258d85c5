// The ad-break screen on real time: countdown, wait for the ad, fail action, safety net, time scale.
#include "kit/AdNetworks/LoadingScreenPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/engine/Engine.h"

namespace sixths::testing {
namespace {

using Status = AdUnit::LoadStatus;

// The popup is created before the owner starts. The 1.1 s step outlasts the one-second delay
// before the units' first load requests, so each test begins with a request already sent and
// unanswered, and calls Loaded() when it wants the ad ready.
class LoadingScreenPopupTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    screen = GameObject::Create("AdBreak")->AddComponent<LoadingScreenPopup>();
    StartOwner(MakeSettings("", "inter-1", ""));
    StepSeconds(1.1);
  }
  MaxAdsInterstitialAdUnit& inter() { return *owner->settings()->interstitialUnits().adUnit(); }
  void Loaded() {
    sdk->ReportLoaded(AdFormat::Interstitial, "inter-1");
    Pump();
  }
  LoadingScreenPopup* screen = nullptr;
};

TEST_F(LoadingScreenPopupTest, WithoutABreakALoadedUnitShowsTwoFramesLater) {
  Loaded();
  ASSERT_EQ(LoadingScreenPopup::instance(), screen);
  ASSERT_TRUE(owner->ShowInterstitial(""));
  EXPECT_TRUE(screen->State());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
  // The ad is handed to the SDK on the second frame, not the first, so the panel is up before the
  // ad covers it.
  StepFrames(1);
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
  StepFrames(1);
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 1);
  EXPECT_TRUE(LogContains("###Spinner: Show Action!"));
  sdk->ReportHidden(AdFormat::Interstitial, "inter-1");
  Pump();
  EXPECT_FALSE(screen->State()) << "the close hides it";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

TEST_F(LoadingScreenPopupTest, LegacyCountdownRunsFromFiveToZeroWhileTheClockIsStopped) {
  Loaded();
  inter()._isShowAdsBreakPopup = true;
  const float gameTime = Time::time();
  ASSERT_TRUE(owner->ShowInterstitial(""));
  std::vector<std::string> seen;
  while (sdk->CountOf("ShowInterstitial") == 0 && seen.size() < 400) {
    StepFrames(1);
    // A text is stored only when it differs from the last one, so a number held over many frames
    // appears once.
    if (seen.empty() || seen.back() != screen->CountdownText()) seen.push_back(screen->CountdownText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  // SetUp's 1.1 s, 2.5 s of countdown and three frames of 1/60 s make 3.65 s. Unscaled time is
  // measured because the game clock is stopped.
  EXPECT_NEAR(Time::unscaledTime(), 1.1 + 2.5 + 1.0 / 60 * 3, 0.05);
  EXPECT_FLOAT_EQ(Time::time(), gameTime) << "the game clock stood still";
}

// Never loaded: the fail action comes after countdown + 4 s unless the safety net (max(4, countdown)
// + 0.2 s after the panel appeared) ends the show first, with neither action.
TEST_F(LoadingScreenPopupTest, AnAdThatNeverLoadsEndsInFailOrTheSafetyNet) {
  screen->_isTimeStop = false;
  int notShown = 0;
  struct Case {
    bool adsBreak;
    const char* expected;
  };
  // With no countdown the fail action is due at 4 s, ahead of the net at 4.2 s. A countdown of 2.5
  // s, for example, would put them at 6.5 s and 4.2 s, so the net wins.
  for (const Case c : {Case{false, "###Spinner: FAIL Action!"}, Case{true, "##### HIDE"}}) {
    // Without this, the first case's FAIL line would still be in the log for the last check.
    ClearLog();
    screen->SetAdsBreak(c.adsBreak);
    screen->Show(&inter(), [] {}, [&] { ++notShown; });
    StepSeconds(7.0);
    EXPECT_TRUE(LogContains(c.expected)) << c.adsBreak;
    EXPECT_FALSE(screen->State());
  }
  EXPECT_EQ(notShown, 1);
  EXPECT_FALSE(LogContains("###Spinner: FAIL Action!")) << "the net came first in the second case";
}

TEST_F(LoadingScreenPopupTest, ASecondShowReplacesTheActionsAndHideWhenIdleDoesNothing) {
  screen->Hide();
  EXPECT_FALSE(LogContains("##### HIDE"));
  std::vector<std::string> ran;
  screen->Show(&inter(), [&] { ran.push_back("first"); }, nullptr);
  // Two seconds is short of the 4 s wait, so the first show is still pending when the second
  // replaces it.
  StepSeconds(2.0);
  screen->Show(&inter(), [&] { ran.push_back("second"); }, nullptr);
  Loaded();
  StepFrames(1);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

// One show of a loaded ad that stays up, from the fixture's start, until the safety net ends it.
class SafetyNetRun : public LoadingScreenPopupTest {
 public:
  void TestBody() override {}
  // Frames from the show to its end, and how many of them idle skipping left out.
  std::pair<int, long> Run(bool skip) {
    SetUp();
    Loaded();
    screen->Show(&inter(), [this] { inter().Show(); }, nullptr);
    const int start = Time::frameCount();
    long skipped = 0;
    while (screen->State() && Time::frameCount() - start < 1000) {
      if (skip) skipped += Engine::SkipIdleFrames(1000);
      Engine::Step();
    }
    EXPECT_TRUE(LogContains("###Spinner: Show Action!"));
    const std::pair<int, long> result{Time::frameCount() - start, skipped};
    TearDown();
    return result;
  }
};

// The frames in which the screen only waits for its safety net are skipped, and the net still ends
// the show on the frame stepping every frame ends it.
TEST(LoadingScreenPopupSkipTest, TheSafetyNetEndsTheShowOnTheSameFrameWithIdleSkipping) {
  const int stepped = SafetyNetRun().Run(false).first;
  const auto [withSkipping, skipped] = SafetyNetRun().Run(true);
  EXPECT_GE(stepped, 4 * 60);
  EXPECT_EQ(withSkipping, stepped);
  EXPECT_GT(skipped, 3 * 60);
}

}  // namespace
}  // namespace sixths::testing
