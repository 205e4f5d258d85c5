// The simulated ad network: its draws replay with the seed, its failures carry the codes a real
// mediation SDK gives, and its latencies run on the engine's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"
#include "support/EngineFixture.h"
#include "support/SdkReportLog.h"

namespace sixths {
namespace {

using Lines = std::vector<std::string>;

// Tests drive the SDK's clock in one of two ways. Most keep their own `now` and hand it to
// `Advance`, usually through `Pass`; the engine clock test uses `StepSeconds` instead and never
// calls `Advance`.
class DesktopMediationSdkTest : public testing::EngineFixture {
 protected:
  void TearDown() override {
    // The forced reachability is static state, so without this reset an offline setting could leak
    // into whichever test runs next.
    Reachability::Force(std::nullopt);
    testing::EngineFixture::TearDown();
  }

  // Display failures are switched off so that a show fails only when a test arranges it. Fill
  // rates keep their defaults, so a test that depends on a load's outcome must set them. The order
  // of the units matters too: the debugger test finds "rew-1" at index 2.
  static AdDemandModel Model() {
    AdDemandModel model;
    model.units = {{"inter-1", AdFormat::Interstitial}, {"inter-2", AdFormat::Interstitial},
                   {"rew-1", AdFormat::Rewarded}, {"ban-1", AdFormat::Banner}};
    model.interstitial.displayFailureRate = 0.0;
    model.rewarded.displayFailureRate = 0.0;
    return model;
  }

  // Moves the network on by `seconds` and waits for its reports.
  static void Pass(DesktopMediationSdk& sdk, double& now, double seconds) {
    // `Advance` takes the absolute time, not a step, so `now` is a reference and keeps its running
    // total across calls.
    now += seconds;
    sdk.Advance(now);
    sdk.Drain();
  }
};

// What 40 loads and shows of one unit come to: each answer and what each impression paid.
Lines Session(std::uint32_t seed) {
  // Builds its own model rather than using `Model()`, because the comparison needs display
  // failures as well as missing fills. Only `seed` differs between calls.
  AdDemandModel model;
  model.units = {{"inter-1", AdFormat::Interstitial}};
  model.interstitial.fillRate = 0.6;
  model.interstitial.displayFailureRate = 0.2;
  model.seed = seed;
  DesktopMediationSdk sdk(model);
  test::SdkReportLog reports(sdk);
  double now = 0.0;
  sdk.Initialize({});
  // Initialization has to finish before the first load, since a load made earlier is answered with
  // -1.
  sdk.Advance(now += 1.0);
  for (int i = 0; i < 40; ++i) {
    sdk.LoadInterstitial("inter-1");
    // Twelve seconds outlast the 10 s load timeout, so each load has been answered, one way or the
    // other, before the show that follows.
    sdk.Advance(now += 12.0);
    sdk.ShowInterstitial("inter-1", "p");
    sdk.Advance(now += 1.0);
    // Closes the ad so that the next round's show is not refused with -23. The result is ignored
    // because a failed load or display leaves nothing to close.
    sdk.UserClose();
  }
  sdk.Drain();
  Lines lines = reports.Take();
  // Impressions are appended as text so that one vector comparison covers answers, prices and
  // creatives. `std::to_string` keeps six decimals, so smaller differences in revenue would not
  // show.
  for (const AdImpression& impression : reports.Impressions()) {
    lines.push_back(impression.networkName + " " + std::to_string(impression.revenue) + " " + impression.creativeId);
  }
  return lines;
}

TEST_F(DesktopMediationSdkTest, TheSameSeedReplaysTheSameAdsAndAnotherSeedDoesNot) {
  const Lines first = Session(7);
  EXPECT_EQ(first, Session(7));
  EXPECT_NE(first, Session(8));
  // The session has fills, no fills and display failures, so the draws matter.
  auto count = [&](const std::string& text) {
    return std::count_if(first.begin(), first.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // The bounds are loose on purpose: with a fill rate of 0.6, 40 loads give about 24 fills and 16
  // misses, and a failure rate of 0.2 then spoils about 5 of the shows.
  EXPECT_GT(count("loaded"), 10);
  EXPECT_GT(count("loadFailed inter-1 204"), 5);
  EXPECT_GT(count("displayFailed inter-1 -1"), 0);
}

TEST_F(DesktopMediationSdkTest, FillRateAndRevenueFollowTheModel) {
  AdDemandModel model = Model();
  model.rewarded.fillRate = 0.3;
  model.rewarded.revenuePerMilleMedian = 20.0;
  model.rewarded.revenuePerMilleSpread = 0.3;
  model.testMode = false;
  DesktopMediationSdk sdk(model);
  test::SdkReportLog reports(sdk);
  double now = 0.0;
  sdk.Initialize({});
  Pass(sdk, now, 1.0);
  (void)reports.Take();
  int fills = 0;
  constexpr int kLoads = 2000;
  for (int i = 0; i < kLoads; ++i) {
    sdk.LoadRewardedAd("rew-1");
    sdk.Advance(now += 11.0);
    // Readiness is read straight after `Advance`, without draining; the reports are collected once
    // after the loop.
    if (sdk.IsRewardedAdReady("rew-1")) {
      ++fills;
      sdk.ShowRewardedAd("rew-1", "p");
      sdk.Skip();
    }
  }
  sdk.Drain();
  // About 600 fills are expected. The standard deviation of the share is sqrt(0.3 * 0.7 / 2000),
  // about 0.01, so 0.04 allows nearly four of them.
  EXPECT_NEAR(static_cast<double>(fills) / kLoads, 0.3, 0.04);
  std::vector<double> revenues;
  for (const AdImpression& impression : reports.Impressions()) {
    revenues.push_back(impression.revenue);
    EXPECT_EQ(impression.revenuePrecision, "exact");
  }
  // Each fill is shown once and display failures are off, so the impressions must match the fills
  // one for one.
  ASSERT_EQ(static_cast<int>(revenues.size()), fills);
  std::sort(revenues.begin(), revenues.end());
  // An impression's revenue is for a single view, so a median of 20 per thousand appears as 0.02
  // and is scaled back here. With 600 sorted values the element taken is index 300.
  EXPECT_NEAR(revenues[revenues.size() / 2] * 1000.0, 20.0, 2.0) << "the median revenue per thousand";
  EXPECT_GT(revenues.back(), revenues.front() * 1.5) << "revenue is a distribution, not a constant";
}

TEST_F(DesktopMediationSdkTest, FailuresCarryTheSdkErrorCodes) {
  // `model` runs before the SDK is built and `act` after it has initialized. `expected` must equal
  // a whole report line, while `message` need only occur within the last error's text.
  struct Row {
    const char* name;
    std::function<void(AdDemandModel&)> model;
    std::function<void(DesktopMediationSdk&, double&)> act;
    std::string expected;
    std::string message;  // a part of the failure's text
  };
  // In the timeout row a spread of zero pins the latency at 50 s, far past the 10 s limit, so the
  // load is given up within the 11 s that the loop passes afterwards.
  const Row rows[] = {
      {"unknown unit", [](AdDemandModel&) {}, [](DesktopMediationSdk& sdk, double&) { sdk.LoadInterstitial("nope"); },
       "interstitial loadFailed nope -1", "\"nope\""},
      {"unit of another format", [](AdDemandModel&) {}, [](DesktopMediationSdk& sdk, double&) { sdk.LoadRewardedAd("inter-1"); },
       "rewarded loadFailed inter-1 -1", "interstitial unit"},
      {"no fill", [](AdDemandModel& m) { m.interstitial.fillRate = 0.0; },
       [](DesktopMediationSdk& sdk, double&) { sdk.LoadInterstitial("inter-1"); }, "interstitial loadFailed inter-1 204", "no fill"},
      {"offline",
       [](AdDemandModel&) { Reachability::Force(NetworkReachability::NotReachable); },
       [](DesktopMediationSdk& sdk, double&) { sdk.LoadInterstitial("inter-1"); }, "interstitial loadFailed inter-1 -1009", "offline"},
      {"timeout", [](AdDemandModel& m) { m.interstitial.latencyMedianSeconds = 50.0; m.interstitial.latencySpread = 0.0; },
       [](DesktopMediationSdk& sdk, double&) { sdk.LoadInterstitial("inter-1"); }, "interstitial loadFailed inter-1 -1001", "10 s"},
      {"not ready", [](AdDemandModel&) {}, [](DesktopMediationSdk& sdk, double&) { sdk.ShowRewardedAd("rew-1", "p"); },
       "rewarded displayFailed rew-1 -24", "not ready"},
      {"display failure", [](AdDemandModel& m) { m.interstitial.displayFailureRate = 1.0; m.interstitial.fillRate = 1.0; },
       [](DesktopMediationSdk& sdk, double& now) {
         sdk.LoadInterstitial("inter-1");
         // The load must be complete before the show; otherwise the row would meet the "not ready"
         // failure, not the display failure.
         Pass(sdk, now, 11.0);
         sdk.ShowInterstitial("inter-1", "p");
       },
       "interstitial displayFailed inter-1 -1", "could not display"},
      {"already showing", [](AdDemandModel& m) { m.interstitial.fillRate = 1.0; },
       [](DesktopMediationSdk& sdk, double& now) {
         sdk.LoadInterstitial("inter-1");
         sdk.LoadInterstitial("inter-2");
         Pass(sdk, now, 11.0);
         // No time passes and nothing is closed between the two shows, so the first ad still holds
         // the screen when the second is asked for.
         sdk.ShowInterstitial("inter-1", "p");
         sdk.ShowInterstitial("inter-2", "p");
       },
       "interstitial displayFailed inter-2 -23", "already showing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AdDemandModel model = Model();
    row.model(model);
    DesktopMediationSdk sdk(model);
    test::SdkReportLog reports(sdk);
    double now = 0.0;
    sdk.Initialize({});
    Pass(sdk, now, 1.0);
    (void)reports.Take();
    row.act(sdk, now);
    Pass(sdk, now, 11.0);
    const Lines lines = reports.Take();
    // Searches rather than compares the whole list, because some rows also log the loads and shows
    // that lead up to the failure.
    EXPECT_NE(std::find(lines.begin(), lines.end(), row.expected), lines.end()) << ::testing::PrintToString(lines);
    EXPECT_NE(reports.LastErrorMessage().find(row.message), std::string::npos) << reports.LastErrorMessage();
    // Reset after each row, not just in `TearDown`, or the rows after the offline one would fail
    // with -1009.
    Reachability::Force(std::nullopt);
  }
}

TEST_F(DesktopMediationSdkTest, LoadsBeforeTheSdkIsReadyFail) {
  DesktopMediationSdk sdk(Model());
  test::SdkReportLog reports(sdk);
  double now = 0.0;
  // The unit is in the model and `Initialize` is never called, so the missing initialization is
  // what earns the -1.
  sdk.LoadInterstitial("inter-1");
  Pass(sdk, now, 1.0);
  EXPECT_EQ(reports.Take(), (Lines{"interstitial loadFailed inter-1 -1"}));
}

TEST_F(DesktopMediationSdkTest, LatencyAndWatchTimeRunOnTheEngineClockAtAnyTimeScale) {
  AdDemandModel model = Model();
  model.rewarded.fillRate = 1.0;
  model.rewarded.latencyMedianSeconds = 2.0;
  model.rewarded.latencySpread = 0.0;
  model.initSeconds = 0.5;
  model.rewardedWatchSeconds = 15.0;
  DesktopMediationSdk sdk(model);
  test::SdkReportLog reports(sdk);
  sdk.Initialize({});
  // Stops at 0.4 s, short of the 0.5 s initialization; the next step reaches 0.6 s. The load below
  // is bracketed likewise, at 1.9 s and 2.1 s around its fixed 2 s latency.
  StepSeconds(0.4);
  sdk.Drain();
  EXPECT_TRUE(reports.Take().empty());
  StepSeconds(0.2);
  sdk.Drain();
  EXPECT_EQ(reports.Take(), (Lines{"initialized DoesNotApply"}));

  sdk.LoadRewardedAd("rew-1");
  StepSeconds(1.9);
  sdk.Drain();
  EXPECT_TRUE(reports.Take().empty());
  StepSeconds(0.2);
  sdk.Drain();
  EXPECT_EQ(reports.Take(), (Lines{"rewarded loaded rew-1"}));

  Time::SetTimeScale(0.f);  // the game pauses for the ad; the ad's own clock goes on
  sdk.ShowRewardedAd("rew-1", "p");
  StepSeconds(1.0);
  sdk.Drain();
  (void)reports.Take();
  // An assertion that stops the test, because the lines below dereference the optional.
  ASSERT_TRUE(sdk.State().fullscreen.has_value());
  EXPECT_NEAR(sdk.State().fullscreen->rewardInSeconds, 14.0, 0.1);
  // Together with the second already watched this makes 15.2 s, just past the 15 s needed for the
  // reward.
  StepSeconds(14.2);
  sdk.Drain();
  EXPECT_EQ(reports.Take(), (Lines{"rewarded reward rew-1 1 coins"}));
  EXPECT_TRUE(sdk.State().fullscreen->rewardGranted);
  EXPECT_EQ(sdk.State().fullscreen->closeInSeconds, 0.0);
  EXPECT_TRUE(sdk.UserClose());
  sdk.Drain();
  EXPECT_EQ(reports.Take(), (Lines{"rewarded hidden rew-1"}));
  EXPECT_FALSE(sdk.State().fullscreen.has_value());
}

TEST_F(DesktopMediationSdkTest, BannerLoadsByItselfRefreshesAndPaysOnlyWhileVisible) {
  AdDemandModel model = Model();
  model.banner.fillRate = 1.0;
  model.bannerRefreshSeconds = 30.0;
  DesktopMediationSdk sdk(model);
  test::SdkReportLog reports(sdk);
  double now = 0.0;
  sdk.Initialize({});
  Pass(sdk, now, 1.0);
  (void)reports.Take();
  sdk.CreateBanner("ban-1", BannerPosition::BottomCenter);
  sdk.SetBannerPlacement("ban-1", "board");
  // No load is requested: creating the banner is enough. It is not yet shown, so the load brings
  // no revenue line.
  Pass(sdk, now, 11.0);
  EXPECT_EQ(reports.Take(), (Lines{"banner loaded ban-1"}));
  sdk.ShowBanner("ban-1");
  Pass(sdk, now, 1.0);
  EXPECT_EQ(reports.Take(), (Lines{"banner revenue ban-1"}));
  ASSERT_EQ(sdk.State().banners.size(), 1u);
  EXPECT_TRUE(sdk.State().banners[0].visible);
  Pass(sdk, now, 30.0);
  EXPECT_EQ(reports.Take(), (Lines{"banner loaded ban-1", "banner revenue ban-1"}));
  sdk.HideBanner("ban-1");
  Pass(sdk, now, 40.0);
  EXPECT_EQ(reports.Take(), (Lines{"banner loaded ban-1"})) << "a hidden banner refreshes without paying";
  sdk.DestroyBanner("ban-1");
  Pass(sdk, now, 100.0);
  EXPECT_TRUE(reports.Take().empty());
  EXPECT_TRUE(sdk.State().banners.empty());
  // `Take` empties the report lines but not the impressions, so the first one can still be checked
  // after the banner is gone.
  EXPECT_EQ(reports.Impressions().at(0).placement, "board");
}

TEST_F(DesktopMediationSdkTest, TheDebuggerStateListsUnitsWithStatusErrorAndRevenue) {
  AdDemandModel model = Model();
  model.interstitial.fillRate = 1.0;
  model.rewarded.fillRate = 0.0;
  DesktopMediationSdk sdk(model);
  double now = 0.0;
  sdk.Initialize({});
  Pass(sdk, now, 1.0);
  sdk.LoadInterstitial("inter-1");
  sdk.LoadRewardedAd("rew-1");
  // A unit missing from the model is still listed once it has been asked for, after the four
  // configured ones, which makes five.
  sdk.LoadInterstitial("odd-one");
  Pass(sdk, now, 11.0);
  sdk.ShowMediationDebugger();
  // `state` is a snapshot held by value, so the check after `CloseDebugger` has to call `State()`
  // again.
  const AdSimulationState state = sdk.State();
  EXPECT_TRUE(state.debuggerOpen);
  ASSERT_EQ(state.units.size(), 5u);
  EXPECT_EQ(state.units[0].adUnitId, "inter-1");
  EXPECT_EQ(state.units[0].status, "ready");
  EXPECT_EQ(state.units[2].status, "failed");
  EXPECT_EQ(state.units[2].lastError, "204: no fill");
  EXPECT_EQ(state.units[4].adUnitId, "odd-one");
  EXPECT_NE(state.units[4].lastError.find("not set up"), std::string::npos);
  EXPECT_TRUE(sdk.CloseDebugger());
  EXPECT_FALSE(sdk.State().debuggerOpen);
}

}  // namespace
}  // namespace sixths
