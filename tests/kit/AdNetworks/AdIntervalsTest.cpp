// Interstitial intervals: the first delay until the first interstitial, the normal one after, both
// counted from start and from the last closed full-screen ad; remote values once active.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AdsFixture.h"
#include "kit/AdNetworks/AdsIntervals.h"
#include "kit/AdNetworks/AdsRemoteValues.h"
#include "kit/AdNetworks/IntervalsSettings.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths::testing {
namespace {

// Remote values set by hand. GetText answers from the map even while updated is false, so ignoring
// values that are not active yet is left to the code under test.
class FakeRemote : public IAdsRemoteValues {
 public:
  bool updated = false;
  std::map<std::string, std::string> values;
  [[nodiscard]] bool IsUpdated() const override { return updated; }
  [[nodiscard]] std::optional<std::string> GetText(const std::string& key) const override {
    auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  // Keeps only the latest action and does not run it; a test would have to call pending itself.
  void WhenUpdated(std::function<void()> action) override { pending = std::move(action); }
  std::function<void()> pending;
};

class AdIntervalsTest : public AdsFixture {};

// One pair of delays in seconds and the wait that should result from it.
struct DelayCase {
  float first;
  float normal;
  double beforeFirstShow;  // seconds from start needed for the first interstitial
};

class AdIntervalsDelayTest : public AdsFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(AdIntervalsDelayTest, FirstAndLaterDelaysCountFromStartAndFromTheLastClosedAd) {
  const DelayCase c = GetParam();
  {
    IntervalsSetting rule;
    rule.delayFirst = c.first;
    rule.delayBetweenAds = c.normal;
    // Starts the clock that the first delay is measured from, before any time is stepped.
    AdsIntervals::CheckInit();
    // With a first delay of 60 the clock stands at 59, which is too early, and 1.1 seconds later
    // at 60.1, which is enough.
    StepSeconds(c.beforeFirstShow - 1.0);
    EXPECT_FALSE(rule.isAllowedToShow());
    StepSeconds(1.1);
    EXPECT_TRUE(rule.isAllowedToShow());

    // The wait starts over, but no interstitial has been marked as shown, so the first delay still
    // applies and not the normal one.
    AdsIntervals::OnAdsWatch();  // any full-screen ad closed, a rewarded one included
    StepSeconds(c.beforeFirstShow - 1.0);
    EXPECT_FALSE(rule.isAllowedToShow());
    StepSeconds(1.1);
    EXPECT_TRUE(rule.isAllowedToShow());

    // From this mark on the normal delay counts. In the 60/30 case the wait drops to 30: refused
    // at 29, allowed at 30.1.
    IntervalsSettings::SetAdsShowed();
    AdsIntervals::OnAdsWatch();
    EXPECT_FLOAT_EQ(rule.DelayCurrent(), c.normal);
    StepSeconds(c.normal - 1.0);
    EXPECT_FALSE(rule.isAllowedToShow());
    StepSeconds(1.1);
    EXPECT_TRUE(rule.isAllowedToShow());
  }
}

// A first delay of -1 means there is none of its own, so the normal 30 seconds apply from the
// start.
INSTANTIATE_TEST_SUITE_P(FirstDelays, AdIntervalsDelayTest,
                         ::testing::Values(DelayCase{-1.f, 30.f, 30.0}, DelayCase{60.f, 30.f, 60.0}));

TEST_F(AdIntervalsTest, ACloseRecordedBeforeAnyQueryStartsTheClock) {
  StepSeconds(40.0);
  AdsIntervals::OnAdsWatch();
  IntervalsSetting rule;
  rule.delayBetweenAds = 30.f;
  // Measured from the start, 40 seconds would be more than the 30 required. The refusal shows that
  // the wait counts from the close.
  EXPECT_FALSE(rule.isAllowedToShow());
  EXPECT_NEAR(AdsIntervals::secondsAfterInit(), 40.0, 0.05);
}

TEST_F(AdIntervalsTest, RemoteDelaysApplyOnlyOnceActive) {
  auto remote = std::make_shared<FakeRemote>();
  // The comma in "12,5" is read as a decimal point, giving 12.5.
  remote->values = {{"inter_delay", "12,5"}, {"first_inter_delay", "-1"}, {"my_delay", "7"}};
  AdsRemoteValues::Install(remote);
  IntervalsSetting rule;
  rule.delayBetweenAds = 30.f;
  rule.isRemote = true;
  rule.delayFirst = 60.f;
  rule.isRemoteFirst = true;
  // No interstitial has been shown, so the first delay is asked for, and both remote switches are
  // ignored until the values are active.
  EXPECT_FLOAT_EQ(rule.DelayCurrent(), 60.f) << "not active yet: local values";
  remote->updated = true;
  EXPECT_FLOAT_EQ(rule.DelayCurrent(), 12.5f) << "remote first delay -1 selects the remote normal one";
  EXPECT_TRUE(LogContains("### [ADS]: delay1+ 12.5"));

  IntervalsSetting custom;
  custom.isRemote = true;
  custom.remoteKeyCustom = "my_delay";
  custom.delayBetweenAds = 3.f;
  // Moves past the first delay, so the custom key is looked up for the normal one: 7 from
  // my_delay, neither the 12.5 of inter_delay nor the local 3.
  IntervalsSettings::SetAdsShowed();
  EXPECT_FLOAT_EQ(custom.DelayCurrent(), 7.f);
  custom.remoteKeyCustom.clear();
}

TEST_F(AdIntervalsTest, FirstLaunchDateIsWrittenOnceAndReadBack) {
  StepSeconds(10.0);
  // The first query comes 10 seconds in and still reports 10, so the date written is that of the
  // start and not of the query. The stored text holds whole seconds, hence the tolerance of 1.
  EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 10.0, 1.0);
  const std::string stored = PlayerPrefs::GetString("FIRST_LAUNCH_DATE");
  EXPECT_EQ(stored, "01/01/2026 00:00:00");
  StepSeconds(5.0);
  EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 15.0, 1.0);
  EXPECT_EQ(PlayerPrefs::GetString("FIRST_LAUNCH_DATE"), stored);
  PlayerPrefs::SetString("FIRST_LAUNCH_DATE", "not a date");
  // Counting from the earliest date gives roughly two thousand years of about 3.16e7 seconds each,
  // some 6.4e10.
  EXPECT_GT(AdsIntervals::secondsAfterFirstLaunch(), 6.0e10) << "unreadable: the earliest date";
}

// Through the unit: a refused show never calls back; the default-unit redirection checks the
// intervals once and does not mark the clock on the default unit's trigger.
TEST_F(AdIntervalsTest, InterstitialRefusedByIntervalsNeverCallsBack) {
  auto settings = MakeSettings("", "inter-1", "");
  settings->_interstitialUnits._adUnit->intervals.intervals.delayBetweenAds = 30.f;
  // The empty id leaves this unit without an ad of its own, so a show request for "menu" goes to
  // the default unit.
  auto custom = std::make_unique<MaxAdsInterstitialAdUnit>("menu", "");
  settings->_interstitialUnits._adUnitsCustom.push_back(std::move(custom));
  StartOwner(std::move(settings));
  StepSeconds(1.1);
  // The ad has to be loaded first, so that the refusal below can only come from the intervals.
  sdk->ReportLoaded(AdFormat::Interstitial, "inter-1");
  Pump();
  bool closed = false;
  // The result is true although no ad appears, so callers cannot take it as proof of a show.
  ASSERT_TRUE(owner->ShowInterstitial("", [&] { closed = true; }));
  EXPECT_TRUE(LogContains("### [ADS]: interstitial : Showing NOT ALLOWED BY INTERVALS"));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
  // The clock now stands at about 31.1 seconds, past the 30 required.
  StepSeconds(30.0);
  ClearLog();
  ASSERT_TRUE(owner->ShowInterstitial("menu", [&] { closed = true; }));
  EXPECT_TRUE(LogContains("### [ADS]: [NOT-INTIED] interstitial menu: (default_identifier) intervals is OK - show default ads"));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", "inter-1"), 1);
  EXPECT_FALSE(IntervalsSettings::isShowedOnce()) << "the redirected show skips the trigger's mark";
  // Closing is what runs the caller's callback and sets the mark; Pump delivers the reported
  // event.
  sdk->ReportHidden(AdFormat::Interstitial, "inter-1");
  Pump();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(IntervalsSettings::isShowedOnce()) << "marked through the close callback";
}

}  // namespace
}  // namespace sixths::testing
