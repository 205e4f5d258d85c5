// The unit state machine, retries, forced waits and counters, over a unit kind that records what it
// would hand to the SDK.
#include "kit/AdNetworks/AdUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace sixths::testing {
namespace {

using Status = AdUnit::LoadStatus;

// A banner kind with the SDK part recorded: loads count, shows and refusals are noted.
class RecordingUnit : public BannerAdUnit {
 public:
  // The base gets an empty default name, which is why the counter key below reads "c_test__show"
  // with two underscores. The id must not be empty for an ordinary test, because a unit without
  // one is refused at Initialize.
  explicit RecordingUnit(AdUnitType type, std::string id = "unit-1") : BannerAdUnit("", std::move(id)) {
    type_ = type;
    _unitName = "test";
  }
  // The type is written before the base call, because that call starts the first load and the load
  // already depends on the type. Naming AdUnit directly passes over any Initialize that
  // BannerAdUnit may have of its own.
  void Initialize(bool consent, IAdUnitCaller* owner) override {
    _unitType = type_;
    AdUnit::Initialize(consent, owner);
  }
  // Counted before the base decides whether the load is allowed, so refused attempts are included.
  // The retry test relies on this to see a second attempt while the status is still none.
  void Load() override {
    ++loadCalls;
    AdUnit::Load();
  }
  using AdUnit::Show;
  // These three play the part of the SDK's reports by opening the protected handlers to the tests.
  void Loaded() { OnLoaded(); }
  void Failed() { OnLoadingFailed(); }
  void Close() { _OnClosed(); }
  int loadCalls = 0;
  int shows = 0;
  int notShowed = 0;

 protected:
  // Nothing reaches an SDK here, so the count tells how often the base decided to show.
  void _ShowAds() override { ++shows; }
  void _AdsNotShowedHandler() override { ++notShowed; }

 private:
  AdUnitType type_;
};

class AdUnitTest : public AdsFixture {
 protected:
  // The reference stays good when more units are made: the vector holds pointers, and its growth
  // moves those, not the units.
  RecordingUnit& Make(AdUnit::AdUnitType type = AdUnit::AdUnitType::interstitial) {
    units.push_back(std::make_unique<RecordingUnit>(type));
    return *units.back();
  }
  std::vector<std::unique_ptr<RecordingUnit>> units;
  // The unit objects outlive the base TearDown, as they are members of the fixture, so they have
  // to be disposed here while the owner and the SDK double still exist.
  void TearDown() override {
    for (auto& unit : units) unit->Dispose();
    AdsFixture::TearDown();
  }
};

TEST_F(AdUnitTest, StatusChangesRaiseOnceAndEveryShowCountsIntoTheUnitsKey) {
  RecordingUnit& unit = Make(AdUnit::AdUnitType::banner);
  std::vector<Status> seen;
  unit.onStatusChanged.Subscribe([&](Status status) { seen.push_back(status); });
  unit.Initialize(true, owner);
  unit.Loaded();
  unit.Loaded();
  // The second Loaded() finds the status at loaded already and raises nothing. Initialize starts
  // the load itself, hence loading comes first.
  EXPECT_EQ(seen, (std::vector<Status>{Status::loading, Status::loaded}));

  // Shown, hidden, shown again: two shows, persisted under "c_test__show" (empty default name).
  unit.Show(false);
  unit.Hide();
  unit.Show(false);
  EXPECT_EQ(unit.shows, 2);
  EXPECT_EQ(unit.counterShow(), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("c_test__show"), 2);
  EXPECT_TRUE(LogContains("### [ADS]: test : Status changed: showing"));
  EXPECT_TRUE(LogContains("### [ADS]: test : Show++   2"));

  // The unit is still showing, so the count restarts at 1 and not at 0: 2 becomes 1, and the
  // second reset leaves it at 1.
  unit.CountersReset(true);
  EXPECT_EQ(PlayerPrefs::GetInt("c_test__show"), 1) << "reset while showing keeps the show on screen";
  unit.CountersReset(false);
  EXPECT_EQ(unit.counterShow(), 1);
}

// Refused loads re-test every 2 s of real time, failed ones after 5 s; both keep running while the
// game clock is stopped. Without reachability a failed load waits for the network instead.
TEST_F(AdUnitTest, RetryTimingsRunOnRealTime) {
  bool allowed = false;
  // The flag is captured by reference, so setting it later changes the answer that the next retry
  // gets.
  owner->allowChecker = [&] { return allowed; };
  RecordingUnit& unit = Make();
  // With the game clock stopped, a retry timed on game time would never come, so the retries seen
  // below must run on real time.
  Time::SetTimeScale(0.f);
  unit.Initialize(true, owner);
  EXPECT_EQ(unit.loadStatus(), Status::none);
  EXPECT_TRUE(LogContains("### [ADS]: test : Ads not allowed!"));
  EXPECT_TRUE(LogContains("### [ADS]: test : Retry Load after a 2 seconds..."));
  // 1.9 s and then 2.1 s lie on either side of the 2 s delay. The second attempt is refused as
  // well and starts another wait, due at about 4 s; the step to 4.1 s passes it with loading
  // allowed.
  StepSeconds(1.9);
  EXPECT_EQ(unit.loadCalls, 1);
  StepSeconds(0.2);
  EXPECT_EQ(unit.loadCalls, 2);
  allowed = true;
  StepSeconds(2.0);
  EXPECT_EQ(unit.loadStatus(), Status::loading);

  unit.Failed();
  EXPECT_EQ(unit.loadStatus(), Status::failed);
  EXPECT_TRUE(LogContains("### [ADS]: test : Retry after 5s..."));
  StepSeconds(4.9);
  EXPECT_EQ(unit.loadStatus(), Status::failed);
  StepSeconds(0.2);
  EXPECT_EQ(unit.loadStatus(), Status::loading);

  Time::SetTimeScale(1.f);
  Reachability::Force(NetworkReachability::NotReachable);
  unit.Failed();
  EXPECT_TRUE(LogContains("### [ADS]: test : NO INTERNET - waiting"));
  // Twelve seconds would be enough for two ordinary 5 s retries, so a status still at failed shows
  // that the unit holds back while there is no network.
  StepSeconds(12.0);
  EXPECT_EQ(unit.loadStatus(), Status::failed);
  Reachability::Force(NetworkReachability::ReachableViaCarrierDataNetwork);
  StepSeconds(5.1);
  EXPECT_EQ(unit.loadStatus(), Status::loading);
}

TEST_F(AdUnitTest, AdsDisabledStopsInterstitialLoadsOnly) {
  PlayerPrefs::SetInt("ALLINONE_ADS_ENABLED", 0);
  RecordingUnit& inter = Make(AdUnit::AdUnitType::interstitial);
  RecordingUnit& banner = Make(AdUnit::AdUnitType::banner);
  RecordingUnit& rewarded = Make(AdUnit::AdUnitType::rewarded_video);
  // The three units share the name "test", so the log line cannot tell which of them was refused;
  // the statuses below do.
  for (RecordingUnit* unit : {&inter, &banner, &rewarded}) unit->Initialize(true, owner);
  EXPECT_EQ(inter.loadStatus(), Status::none);
  EXPECT_TRUE(LogContains("### [ADS]: test : Not load! Ads disabled!"));
  EXPECT_EQ(banner.loadStatus(), Status::loading);
  EXPECT_EQ(rewarded.loadStatus(), Status::loading);
}

TEST_F(AdUnitTest, NotReadyDebugMakesALoadedUnitReadAsLoading) {
  RecordingUnit& unit = Make();
  unit.Initialize(true, owner);
  unit.Loaded();
  // The flag only changes how the status reads. The load has succeeded, yet IsLoaded, Load and
  // Show all act as if it were still running.
  unit.isNotReadyDebug = true;
  EXPECT_EQ(unit.loadStatus(), Status::loading);
  EXPECT_FALSE(unit.IsLoaded());
  unit.Load();
  EXPECT_TRUE(LogContains("### [ADS]: test : Already loading"));
  unit.Show(false);
  EXPECT_EQ(unit.shows, 0);
  EXPECT_EQ(unit.notShowed, 1);
}

TEST_F(AdUnitTest, UnforcedShowOfAnUnloadedUnitLoadsAndReportsNotShownAtOnce) {
  owner->allowChecker = [] { return false; };
  RecordingUnit& unit = Make();
  unit.Initialize(true, owner);
  // The refused first load left the unit at none. No time is stepped before Show, so the 2 s retry
  // cannot have started a load, and without a checker the load that Show starts is allowed.
  owner->allowChecker = nullptr;
  unit.Show(false);
  EXPECT_EQ(unit.loadStatus(), Status::loading);
  EXPECT_EQ(unit.notShowed, 1);
  EXPECT_TRUE(LogContains("### [ADS]: test : Trying to show but not loaded and non loading - Load."));

  Reachability::Force(NetworkReachability::NotReachable);
  unit.Show(true);
  EXPECT_EQ(unit.notShowed, 2) << "a forced show without network does not wait";
  EXPECT_FALSE(unit.isWaitForShowing());
}

TEST_F(AdUnitTest, ForcedShowWaitsForTheLoadAndSkipsSecondRequests) {
  RecordingUnit& unit = Make();
  unit.Initialize(true, owner);
  unit.Show(true);
  EXPECT_TRUE(unit.isWaitForShowing());
  unit.Show(true);
  EXPECT_TRUE(LogContains("### [ADS]: test : Show skip, cuz unit already waiting for showing!"));
  StepSeconds(3.0);
  unit.Loaded();
  // The wait notices the finished load in a frame and not inside the report, so one frame has to
  // run. A single show and no refusal prove that the second request was dropped without being
  // queued or reported.
  StepFrames(1);
  EXPECT_EQ(unit.shows, 1);
  EXPECT_TRUE(LogContains("### [ADS]: test : SHOWING after waiting"));
  EXPECT_FALSE(unit.isWaitForShowing());
  EXPECT_EQ(unit.notShowed, 0);
}

TEST_F(AdUnitTest, BannerHideDuringAForcedWaitDismissesIt) {
  RecordingUnit& unit = Make(AdUnit::AdUnitType::banner);
  unit.Initialize(true, owner);
  unit.Show(true);
  StepFrames(2);
  unit.Hide();  // loaded, and no longer wanted
  // One frame lets the waiting show notice the Hide and end without showing anything.
  StepFrames(1);
  EXPECT_TRUE(LogContains("### [ADS]: test : Show dismissed!"));
  EXPECT_EQ(unit.shows, 0);
}

TEST_F(AdUnitTest, ForcedWaitGivesUpAfterNinetySecondsOfGameTime) {
  RecordingUnit& unit = Make();
  unit.Initialize(true, owner);
  unit.Show(true);
  // Loaded() is never called, so only the time limit can end the wait; 89 s and 90.1 s lie on
  // either side of it.
  StepSeconds(89.0);
  EXPECT_TRUE(unit.isWaitForShowing());
  StepSeconds(1.1);
  EXPECT_FALSE(unit.isWaitForShowing());
  bool failed = false;
  // Only the start of the line is compared, since the text after the bracket is not fixed by this
  // test; rfind from position 0 matches at the beginning or not at all.
  for (const std::string& line : LogLines()) failed = failed || line.rfind("### [ADS]: test : Wait FAIL (", 0) == 0;
  EXPECT_TRUE(failed);
  EXPECT_EQ(unit.shows, 0);
}

TEST_F(AdUnitTest, UnitWithoutIdentifierIsNeverInitialisedAndNotLoaded) {
  // Built by hand because Make has no parameter for the identifier.
  RecordingUnit& unit = *units.emplace_back(std::make_unique<RecordingUnit>(AdUnit::AdUnitType::interstitial, ""));
  unit.Initialize(true, owner);
  EXPECT_FALSE(unit.isInitialized());
  EXPECT_TRUE(LogContains("### [ADS]: [NOT-INTIED] test : No identifier on init. Skipping."));
  EXPECT_FALSE(unit.IsLoaded()) << "no default unit to defer to";
}

TEST_F(AdUnitTest, ClosingReturnsToNoneAndReloads) {
  RecordingUnit& unit = Make(AdUnit::AdUnitType::banner);
  int closed = 0;
  unit.OnClosed.Subscribe([&] { ++closed; });
  unit.Initialize(true, owner);
  unit.Loaded();
  unit.Show(false);
  unit.Close();
  EXPECT_EQ(closed, 1);
  // The status has already moved on from none, because closing starts the next load before it
  // returns.
  EXPECT_EQ(unit.loadStatus(), Status::loading);
}

}  // namespace
}  // namespace sixths::testing
