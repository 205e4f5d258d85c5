// The units over the mediation SDK, driven by the recording double's reports on its delivery thread:
// every report reaches the unit on the main thread in the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"
#include "kit/AdNetworks/Placements.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths::testing {
namespace {

using Status = AdUnit::LoadStatus;

class MaxAdsUnitTest : public AdsFixture {
 protected:
  void Start(const std::string& banner, const std::string& inter, const std::string& rewarded) {
    StartOwner(MakeSettings(banner, inter, rewarded));
    StepSeconds(1.1);  // the first load requests wait 1 s after the owner's start
    sdk->Drain();
  }
  AdsSettings& settings() { return *owner->settings(); }
  MaxAdsInterstitialAdUnit& inter() { return *settings().interstitialUnits().adUnit(); }
  MaxAdsRewardedAdUnit& rewarded() { return *settings().rewardedVideoUnits().adUnit(); }
  MaxAdsBannerUnit& banner() { return *settings().bannerUnits().adUnit(); }
};

TEST_F(MaxAdsUnitTest, ReportsReachTheUnitWhoseIdentifierTheirIdContains) {
  Start("", "inter-7", "");
  EXPECT_EQ(sdk->CountOf("LoadInterstitial", "inter-7"), 1);
  sdk->ReportLoaded(AdFormat::Interstitial, "other-unit");
  Pump();
  EXPECT_EQ(inter().loadStatus(), Status::loading);
  sdk->ReportLoaded(AdFormat::Interstitial, "mediation/inter-7/v2");
  EXPECT_EQ(inter().loadStatus(), Status::loading) << "handled on the main thread, not on the SDK's";
  Pump();
  EXPECT_EQ(inter().loadStatus(), Status::loaded);
}

TEST_F(MaxAdsUnitTest, RewardedLoadAsksTheSdkTwice) {
  Start("", "", "rew-1");
  EXPECT_EQ(sdk->CountOf("LoadRewardedAd", "rew-1"), 2);
  sdk->ReportLoadFailed(AdFormat::Rewarded, "rew-1", AdErrorCode::kNoFill);
  Pump();
  EXPECT_EQ(rewarded().loadStatus(), Status::failed);
  StepSeconds(5.0);
  EXPECT_EQ(sdk->CountOf("LoadRewardedAd", "rew-1"), 3) << "one at once on the retry...";
  StepSeconds(0.1);
  EXPECT_EQ(sdk->CountOf("LoadRewardedAd", "rew-1"), 4) << "...and one after the helper's short delay";
}

// The requester hears exactly once: true after a reward, false without one, and only the error
// callback when the display fails with one set.
TEST_F(MaxAdsUnitTest, RewardedResultReachesTheRequesterOnce) {
  Start("", "", "rew-1");
  std::vector<bool> results;
  std::vector<bool> watched;
  rewarded().OnRewardVideoWatched.Subscribe([&](bool value) { watched.push_back(value); });
  const auto showOnce = [&] {
    sdk->ReportLoaded(AdFormat::Rewarded, "rew-1");
    Pump();
    ASSERT_TRUE(owner->ShowRewardedVideo("", [&](bool value) { results.push_back(value); }));
    sdk->ReportDisplayed(AdFormat::Rewarded, "rew-1");
    Pump();
  };

  showOnce();
  sdk->ReportReward("other-unit");
  sdk->ReportReward("rew-1");
  sdk->ReportHidden(AdFormat::Rewarded, "rew-1");
  Pump(3);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(watched, std::vector<bool>{true});
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd", "rew-1"), 1);
  EXPECT_EQ(rewarded().counterReward(), 1);

  showOnce();
  sdk->ReportHidden(AdFormat::Rewarded, "rew-1");
  Pump(3);
  EXPECT_EQ(results, (std::vector<bool>{true, false}));

  int errors = 0;
  showOnce();
  rewarded().SetOnErrorCallback([&] { ++errors; });
  sdk->ReportDisplayFailed(AdFormat::Rewarded, "rew-1", AdErrorCode::kFullscreenAdNotReady);
  Pump(3);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(results, (std::vector<bool>{true, false})) << "the result callback is dropped";
  EXPECT_EQ(rewarded().loadStatus(), Status::failed);
  EXPECT_TRUE(LogContains("### [ADS]: rewarded : OnRewardedAdFailedToDisplayEvent code: -24"));
}

// The ad on screen keeps its status until it closes: neither the answer to the second load request
// nor a reload scheduled by an earlier failure pulls it back, so its requester is answered.
TEST_F(MaxAdsUnitTest, AdOnScreenIsNotPulledBackByLateLoadAnswersOrReloads) {
  Start("", "", "rew-1");
  sdk->ReportLoadFailed(AdFormat::Rewarded, "rew-1", AdErrorCode::kNoFill);  // reload in 5 s
  sdk->ReportLoaded(AdFormat::Rewarded, "rew-1");
  Pump();
  std::vector<bool> results;
  ASSERT_TRUE(owner->ShowRewardedVideo("", [&](bool value) { results.push_back(value); }));
  sdk->ReportLoadFailed(AdFormat::Rewarded, "rew-1", AdErrorCode::kNoFill);
  sdk->ReportLoaded(AdFormat::Rewarded, "rew-1");
  StepSeconds(5.5);
  EXPECT_EQ(rewarded().loadStatus(), Status::showing);
  sdk->ReportHidden(AdFormat::Rewarded, "rew-1");
  Pump();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(rewarded().loadStatus(), Status::loading);
}

TEST_F(MaxAdsUnitTest, RefusedRewardedShowCallsNoCallbackAndKeepsTheAd) {
  Start("", "", "rew-1");
  sdk->ReportLoaded(AdFormat::Rewarded, "rew-1");
  Pump();
  owner->allowChecker = [] { return false; };
  bool called = false;
  rewarded().Show([&](bool) { called = true; }, true);
  Pump(10);
  EXPECT_FALSE(called);
  EXPECT_TRUE(LogContains("### [ADS]: rewarded : MaxRewarded NotAllowed"));
  EXPECT_EQ(rewarded().loadStatus(), Status::loaded);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd"), 0);
}

// Refused at the moment of handing over (after the status became showing), the unit goes back to
// loaded instead of staying "showing" for the rest of the session.
TEST_F(MaxAdsUnitTest, InterstitialRefusedAtHandOverIsNotLeftShowing) {
  Start("", "inter-1", "");
  sdk->ReportLoaded(AdFormat::Interstitial, "inter-1");
  Pump();
  owner->allowChecker = [] { return false; };  // the show path itself asks only at the hand-over
  inter().Show(nullptr, false, true);
  EXPECT_TRUE(LogContains("### [ADS]: interstitial : MaxInter NotAllowed"));
  EXPECT_EQ(inter().loadStatus(), Status::loaded);
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
}

TEST_F(MaxAdsUnitTest, InterstitialCloseRunsOnTheNextFrameAndReloads) {
  Start("", "inter-1", "");
  sdk->ReportLoaded(AdFormat::Interstitial, "inter-1");
  Pump();
  int closed = 0;
  ASSERT_TRUE(owner->ShowInterstitial("", [&] { ++closed; }));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", "inter-1"), 1);
  EXPECT_EQ(sdk->LastCall()->argument, "max_placement_invalid");
  sdk->ReportDisplayed(AdFormat::Interstitial, "inter-1");
  sdk->ReportClicked(AdFormat::Interstitial, "inter-1");
  sdk->ReportHidden(AdFormat::Interstitial, "inter-1");
  EXPECT_EQ(closed, 0);
  Pump();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(IntervalsSettings::isShowedOnce());
  EXPECT_EQ(inter().counterClick(), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("c_interstitial__click"), 1);
  EXPECT_EQ(inter().loadStatus(), Status::loading);
  StepSeconds(0.1);
  EXPECT_EQ(sdk->CountOf("LoadInterstitial", "inter-1"), 2);
}

TEST_F(MaxAdsUnitTest, BannerReloadDestroysTheOldBannerAndALoadedOneStays) {
  Start("ban-1", "", "");
  EXPECT_EQ(sdk->CountOf("CreateBanner", "ban-1"), 1);
  EXPECT_EQ(sdk->LastCall()->operation, "SetBannerWidth");
  sdk->ReportLoadFailed(AdFormat::Banner, "ban-1", AdErrorCode::kNoFill);
  Pump();
  EXPECT_EQ(banner().loadStatus(), Status::failed);
  sdk->ClearCalls();
  banner().Load();
  StepSeconds(0.1);
  const auto calls = sdk->Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, "DestroyBanner");
  EXPECT_EQ(calls[1].operation, "CreateBanner");
  EXPECT_EQ(calls[1].argument, "7") << "bottom centre";

  sdk->ReportLoaded(AdFormat::Banner, "ban-1");
  Pump();
  sdk->ClearCalls();
  banner().Load();
  StepSeconds(0.1);
  EXPECT_TRUE(sdk->Calls().empty());

  banner().Show(false);
  EXPECT_EQ(sdk->CountOf("ShowBanner", "ban-1"), 1);
  sdk->ReportLoaded(AdFormat::Banner, "ban-1");  // refreshed while visible
  Pump();
  EXPECT_EQ(banner().loadStatus(), Status::loaded);
}

TEST_F(MaxAdsUnitTest, UnitDisposedWhileItsLoadIsInFlightIgnoresTheAnswer) {
  StartOwner(MakeSettings("", "inter-1", "rew-1"));
  MaxAdsInterstitialAdUnit* unit = &inter();
  owner->ResetSettings();
  StepSeconds(1.1);
  EXPECT_EQ(sdk->CountOf("LoadInterstitial"), 0) << "the delayed request died with the unit";

  // A report raised before the unit went away, still queued for the main thread, is dropped too.
  StartOwner(MakeSettings("", "inter-1", ""));
  StepSeconds(1.1);
  unit = &inter();
  sdk->ReportLoaded(AdFormat::Interstitial, "inter-1");
  sdk->Drain();
  unit->Dispose();
  StepFrames(2);
  EXPECT_EQ(unit->loadStatus(), Status::loading);
}

}  // namespace
}  // namespace sixths::testing
