/*
 * Checks when RateUsPopupController starts the in-app review and what it stores about it. A run is
 * built by StartRun, which installs the service doubles, starts the remote configuration and then
 * activates the controller with the given scene fields. ShowReviewCheck counts an event and passes
 * through the gates: asked before, percentage, number of events and time since the start. Results
 * are read from the recorded review calls, the stored preferences and the log. Restart repeats
 * this on the same preferences, to show what carries over from one run to the next.
 */
#include "kit/popups/RateUsPopupController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/FakeFirebaseApp.h"
#include "support/FakeRemoteConfig.h"
#include "support/PollUntil.h"
#include "support/RecordingInAppReview.h"

namespace sixths {
namespace {

using Values = test::FakeRemoteConfig::Values;

// The scene fields of one run.
struct Fields {
  int showAfterEventCounted = 0;
  int secondsToNextShowing = 0;
  bool isSaveEventCountingBetweenSessions = false;
  bool isTriggerOnStart = false;
  bool isDebug = false;
};

// The controller over the real remote configuration (its Firebase and service doubles answer from
// threads of their own) and the recording review service; UTC time follows the manual clock.
class RateUsPopupControllerTest : public testing::EngineFixture {
 protected:
  // UTC time is tied to the engine's clock here, after the base fixture is ready and before a run
  // reads it.
  void SetUp() override {
    EngineFixture::SetUp();
    UseClockTime();
  }

  void UseClockTime() {
    // 2026-05-01 08:00:00 UTC plus the clock's unscaled seconds, taken each frame: the remote
    // configuration's fetch thread asks for the time too, and must not read the engine's clock.
    const DateTime base(DateTime::UNIX_EPOCH_TICKS + 1'777'622'400LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
    // Stored once right away, so that UTC time is correct even before the first frame calls the
    // hook.
    clockSeconds_.store(Time::unscaledTimeAsDouble());
    Engine::AddPollHook([this] { clockSeconds_.store(Time::unscaledTimeAsDouble()); });
    // May be called from the fetch thread, so it reads just the atomic copy and its own captured
    // base.
    DateTime::SetUtcNowSource([this, base] { return base.AddSeconds(clockSeconds_.load()); });
  }

  // Starts a run's services: the remote configuration (with what the server holds, or a failing
  // fetch), then, with remoteFirst, waits for it before the controller starts.
  void StartRun(const Fields& fields, std::optional<Values> server, bool remoteFirst = true) {
    // New doubles per run, so calls recorded in an earlier run don't show up in this one. They are
    // installed before the components that use them exist.
    review = std::make_shared<test::RecordingInAppReview>();
    IInAppReview::Install(review);
    IFirebaseApp::Install(std::make_shared<test::FakeFirebaseApp>());
    remoteService = std::make_shared<test::FakeRemoteConfig>();
    remoteService->SetServerValues(server);
    IRemoteConfigService::Install(remoteService);
    remote = GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
    // A failing fetch brings no update, so there is nothing to wait for.
    if (remoteFirst && server) WaitForRemote();
    GameObject* object = GameObject::Create("RateUsPopupController");
    // Kept inactive while the fields are filled in, so that the controller first wakes with this
    // run's values and not with its defaults.
    object->SetActive(false);
    rateUs = object->AddComponent<RateUsPopupController>();
    rateUs->_showAfterEventCounted = fields.showAfterEventCounted;
    rateUs->_secondsToNextShowing = fields.secondsToNextShowing;
    rateUs->_isSaveEventCountingBetweenSessions = fields.isSaveEventCountingBetweenSessions;
    rateUs->_isTriggerOnStart = fields.isTriggerOnStart;
    rateUs->_isDebug = fields.isDebug;
    object->SetActive(true);
    StepFrames(1);
    // Taken one frame after activation, so it lies slightly later than the controller's own start
    // time.
    startedAt = DateTime::UtcNow();
  }

  void WaitForRemote() {
    // The answer comes from another thread, so frames are stepped until it has been taken over.
    // Two more follow to let listeners react.
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [this] { return remote->isUpdated(); }));
    StepFrames(2);
  }

  // A new run of the game on the same stored preferences.
  void Restart(const Fields& fields, std::optional<Values> server) {
    // The reset also drops the clock hook and the time source, so UseClockTime has to follow
    // before anything asks for the time. The log is cleared so that later counts cover the new run
    // alone.
    Engine::Reset();
    UseClockTime();
    ClearLog();
    StartRun(fields, std::move(server));
  }

  // Runs the clock until `seconds` after the controller started.
  void RunUntil(double seconds) {
    // Time left is start minus now plus the wanted seconds: 10 s into a run, RunUntil(91) steps 81
    // s. A moment already past steps nothing.
    const double target = static_cast<double>((startedAt.Ticks() - DateTime::UtcNow().Ticks())) /
                              static_cast<double>(DateTime::TICKS_PER_SECOND) +
                          seconds;
    if (target > 0) StepSeconds(target);
  }

  // Lets the review flow's steps complete.
  void Settle() { StepFrames(5); }

  // The stored mark that stops later reviews, kept across runs.
  [[nodiscard]] bool Asked() const { return PlayerPrefs::GetInt(RateUsPopupController::ALREADY_RATED_KEY) == 1; }
  // Counts lines equal to the whole text. For lines that end in changing values, use
  // LinesStartingWith.
  [[nodiscard]] int Count(const std::string& line) const {
    const auto lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  [[nodiscard]] std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : LogLines()) {
      if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
  }

  std::shared_ptr<test::RecordingInAppReview> review;
  // Shared with the installed service, whose answers come from its own threads.
  std::shared_ptr<test::FakeRemoteConfig> remoteService;
  FirebaseRemoteConfigController* remote = nullptr;
  RateUsPopupController* rateUs = nullptr;
  DateTime startedAt;
  // Written by the engine's frame hook and read by the fetch thread, hence atomic.
  std::atomic<double> clockSeconds_{0.0};
};

// --- The gates ---------------------------------------------------------------------------------

struct GateRow {
  const char* name;
  // When empty, the controller has to roll a percentage itself.
  std::optional<int> storedPercent;  // "RATE_US_PERCENT" before the run
  bool askedBefore;
  Values server;
  int checks;            // clearing landings counted, all at `atSeconds`
  double atSeconds;      // after the controller started
  bool asks;
};

// Found by GoogleTest through argument-dependent lookup. Without it a failing row would be printed
// as raw bytes.
void PrintTo(const GateRow& row, std::ostream* out) { *out << row.name; }

class RateUsGates : public RateUsPopupControllerTest, public ::testing::WithParamInterface<GateRow> {};

TEST_P(RateUsGates, TheReviewStartsOnlyWhenEveryGatePasses) {
  const GateRow& row = GetParam();
  // Preferences are written before the run starts, as if an earlier run had left them.
  if (row.storedPercent) PlayerPrefs::SetInt(RateUsPopupController::RATE_US_PERCENT_KEY, *row.storedPercent);
  if (row.askedBefore) PlayerPrefs::SetInt(RateUsPopupController::ALREADY_RATED_KEY, 1);
  // The scene asks for 90 s. Rows whose server sends no delay fall back on that, which is why 91 s
  // passes with ALL_DEFAULTS.
  StartRun({.showAfterEventCounted = 0, .secondsToNextShowing = 90}, row.server);
  RunUntil(row.atSeconds);
  for (int i = 0; i < row.checks; ++i) rateUs->ShowReviewCheck(true, 0.f);
  Settle();
  const std::vector<std::string> expected = row.asks ? std::vector<std::string>{"request", "launch 1"} : std::vector<std::string>{};
  EXPECT_EQ(review->calls, expected);
  // The mark is set exactly when a review was started now or the player had been asked before.
  EXPECT_EQ(Asked(), row.asks || row.askedBefore);
  EXPECT_EQ(Count("### [RateUsPopup]: Show Review"), row.asks ? 1 : 0);
  if (row.askedBefore) {
    EXPECT_EQ(Count("### [RateUsPopup]: Already rated"), row.checks);
  }
  // Events are counted even when a gate is shut.
  EXPECT_TRUE(LogContains(fmt::format("### [RateUsPopup]: counted {} events", row.checks)));
}

// An empty set is still a successful fetch: the server answers but overrides nothing.
const Values ALL_DEFAULTS{};
const Values THREE_AFTER_TWO_MINUTES{{"rate_review_matches_required", "3"}, {"rate_review_delay", "120"}};

INSTANTIATE_TEST_SUITE_P(
    Rows, RateUsGates,
    ::testing::Values(
        GateRow{"AskedBefore", 5, true, ALL_DEFAULTS, 2, 100, false},
        GateRow{"OutsideThePercentage", 31, false, {{"rate_review_show_percentage", "30"}, {"rate_review_delay", "0"}}, 1, 1, false},
        GateRow{"AtThePercentage", 30, false, {{"rate_review_show_percentage", "30"}, {"rate_review_delay", "0"}}, 1, 1, true},
        GateRow{"NobodyAtZeroPercent", std::nullopt, false, {{"rate_review_show_percentage", "0"}, {"rate_review_delay", "0"}}, 1, 1, false},
        GateRow{"EveryoneAtTheDefaultPercentage", std::nullopt, false, ALL_DEFAULTS, 1, 91, true},
        GateRow{"TooFewMatches", 50, false, THREE_AFTER_TWO_MINUTES, 2, 121, false},
        GateRow{"TooEarly", 50, false, THREE_AFTER_TWO_MINUTES, 3, 119, false},
        GateRow{"AllPass", 50, false, THREE_AFTER_TWO_MINUTES, 3, 121, true}),
    [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// --- Once per installation, the roll and the counter across runs --------------------------------

TEST_F(RateUsPopupControllerTest, AskedOnceForGoodTheRollKeptAndTheCounterRestartingEachRun) {
  const Values server{{"rate_review_matches_required", "3"}, {"rate_review_delay", "0"}};
  StartRun({}, server);
  RunUntil(1);
  // A copy of the generator's state, to compare after the checks. The roll must not draw from the
  // stream that the game's own random numbers come from.
  const std::mt19937 gameStream = Random::engine();
  rateUs->ShowReviewCheck(true, 0.f);
  rateUs->ShowReviewCheck(true, 0.f);
  EXPECT_TRUE(Random::engine() == gameStream) << "the roll moved the game's random stream";
  Settle();
  EXPECT_TRUE(review->calls.empty());
  ASSERT_TRUE(PlayerPrefs::HasKey(RateUsPopupController::RATE_US_PERCENT_KEY));
  const int roll = PlayerPrefs::GetInt(RateUsPopupController::RATE_US_PERCENT_KEY);
  // A stored percentage equal to the limit passes, so a roll of 0 would let a player in at zero
  // percent. Starting at 1 keeps everyone out.
  EXPECT_GE(roll, 1);
  EXPECT_LE(roll, 99);
  EXPECT_EQ(LinesStartingWith("### [RateUsPopup]: User RateUs percent is ").size(), 1u) << "rolled more than once";

  // The next run counts from 0 again: two more landings are not enough, the third is.
  Restart({}, server);
  RunUntil(1);
  rateUs->ShowReviewCheck(true, 0.f);
  rateUs->ShowReviewCheck(true, 0.f);
  Settle();
  EXPECT_TRUE(review->calls.empty());
  rateUs->ShowReviewCheck(true, 0.f);
  Settle();
  EXPECT_EQ(review->calls, (std::vector<std::string>{"request", "launch 1"}));
  // The second run reads the stored roll and doesn't make a new one, so no roll line appears in
  // its log.
  EXPECT_EQ(PlayerPrefs::GetInt(RateUsPopupController::RATE_US_PERCENT_KEY), roll);
  EXPECT_TRUE(LinesStartingWith("### [RateUsPopup]: User RateUs percent is ").empty());

  // Every later check, in this run and the next, only counts.
  rateUs->ShowReviewCheck(true, 0.f);
  Restart({}, server);
  RunUntil(1);
  for (int i = 0; i < 4; ++i) rateUs->ShowReviewCheck(true, 0.f);
  Settle();
  EXPECT_TRUE(review->calls.empty());
  // The log was cleared by Restart, so the four lines belong to the four checks just made.
  EXPECT_EQ(Count("### [RateUsPopup]: Already rated"), 4);
  EXPECT_TRUE(LogContains("### [RateUsPopup]: counted 4 events"));
}

TEST_F(RateUsPopupControllerTest, ACounterKeptAcrossSessionsGoesOnWhereTheLastRunLeftIt) {
  // The server sends no required number, so the scene's 3 applies. The first run leaves the
  // counter at 2 and one more event completes it.
  const Fields fields{.showAfterEventCounted = 3, .isSaveEventCountingBetweenSessions = true};
  const Values server{{"rate_review_delay", "0"}};
  StartRun(fields, server);
  RunUntil(1);
  rateUs->ShowReviewCheck(true, 0.f);
  rateUs->ShowReviewCheck(true, 0.f);
  Restart(fields, server);
  RunUntil(1);
  EXPECT_EQ(rateUs->EventsCounter(), 2);
  rateUs->ShowReviewCheck(true, 0.f);
  Settle();
  EXPECT_EQ(review->calls, (std::vector<std::string>{"request", "launch 1"}));
  EXPECT_EQ(PlayerPrefs::GetInt(RateUsPopupController::EVENTS_COUNTER_KEY), 3);
}

// --- Debug percentage, checks without counting, delays and the start trigger ---------------------

TEST_F(RateUsPopupControllerTest, DebugPlayersAreAtZeroPercentAndNothingIsStored) {
  // Debug gives the player percentage 0, and 0 is within a limit of 0, so the gate that shuts out
  // everybody else opens.
  StartRun({.isDebug = true}, Values{{"rate_review_show_percentage", "0"}, {"rate_review_delay", "0"}});
  RunUntil(1);
  ClearLog();
  // With false the gates are looked at without counting an event, which is enough here because
  // none is required.
  rateUs->ShowReviewCheck(false, 0.f);
  Settle();
  // Each gate writes its lines as it is looked at: the experiment first, then the readiness.
  const std::vector<std::string> expected{
      "### [RateUsPopup]: firebase percent is 0", "### [RateUsPopup]: Dialog ready! (0/0",
      "### [RateUsPopup]: True True",             "### [RateUsPopup]: firebase percent is 0",
      "### [RateUsPopup]: Dialog ready! (0/0",     "### [RateUsPopup]: Next show allowed at: ",
      "### [RateUsPopup]: Show Review"};
  const auto lines = LinesStartingWith("### [RateUsPopup]: ");
  // The sizes have to match before the loop below indexes both lists.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i];
  EXPECT_FALSE(PlayerPrefs::HasKey(RateUsPopupController::RATE_US_PERCENT_KEY));
  EXPECT_EQ(review->calls, (std::vector<std::string>{"request", "launch 1"}));
  EXPECT_EQ(rateUs->EventsCounter(), 0) << "a check without counting counted";
}

TEST_F(RateUsPopupControllerTest, ADelayedShowWaitsInGameTimeWithoutLookingAtTheGatesAgain) {
  StartRun({.isDebug = true}, Values{{"rate_review_show_percentage", "50"}, {"rate_review_delay", "0"}});
  RunUntil(1);
  // The gates are passed now, at the call, and the showing itself follows 2.5 s later.
  rateUs->ShowReviewCheck(true, 2.5f);
  // From here on the experiment gate would fail; the delayed showing does not ask it again.
  PlayerPrefs::SetInt(RateUsPopupController::RATE_US_PERCENT_KEY, 99);
  // 2.4 s is just short of the delay, and the further 0.2 s makes 2.6 s. Until then the player
  // isn't marked as asked.
  StepSeconds(2.4);
  EXPECT_TRUE(review->calls.empty());
  EXPECT_FALSE(Asked());
  StepSeconds(0.2);
  Settle();
  EXPECT_EQ(review->calls, (std::vector<std::string>{"request", "launch 1"}));
}

TEST_F(RateUsPopupControllerTest, TheStartTriggerChecksOnceAfterTwoRealSecondsEvenWithTheGameStopped) {
  StartRun({.isTriggerOnStart = true, .isDebug = true}, Values{{"rate_review_delay", "0"}});
  // Game time stands still from here, so a trigger that fires must be waiting on unscaled time.
  // 1.9 s is too early and 2.1 s is enough.
  Time::SetTimeScale(0.f);
  StepSeconds(1.9);
  EXPECT_FALSE(LogContains("### [RateUsPopup]: Trigger OnStart now."));
  StepSeconds(0.2);
  Settle();
  EXPECT_EQ(Count("### [RateUsPopup]: Trigger OnStart now."), 1);
  EXPECT_EQ(review->calls, (std::vector<std::string>{"request", "launch 1"}));
}

TEST_F(RateUsPopupControllerTest, RemoteValuesArrivingLaterMoveTheNextShowingFromTheStartOfTheRun) {
  // Until the fetch answers, the scene's 90 s is the default the time gate uses.
  StartRun({.secondsToNextShowing = 90, .isDebug = true}, Values{{"rate_review_delay", "200"}}, false);
  // The activation moment is kept before waiting, as the fetch takes an unknown number of frames.
  const DateTime started = startedAt;
  WaitForRemote();
  EXPECT_EQ(Count("### [RateUsPopup]: OnFbaseUpdated"), 1);
  // The start time is taken in the start frame, one frame before startedAt.
  const double seconds = static_cast<double>(rateUs->nextTimeShow().Ticks() - started.Ticks()) /
                         static_cast<double>(DateTime::TICKS_PER_SECOND);
  // The delay counts from the start of the run and not from the arrival of the values. The
  // tolerance leaves room for the one-frame difference.
  EXPECT_NEAR(seconds, 200.0, 0.05);
  EXPECT_EQ(LinesStartingWith("### [RateUsPopup]: Set NextTimeShow ").size(), 1u);
  EXPECT_TRUE(LinesStartingWith("### [RateUsPopup]: Set NextTimeShow ")[0].ends_with(" |  delay 200"));
}

// --- The review flow ---------------------------------------------------------------------------

TEST_F(RateUsPopupControllerTest, TheFlowLogsItsStepsAndAFailedRequestEndsItWithTheStoreCodeThePlayerStillAsked) {
  struct Row {
    ReviewErrorCode request;
    ReviewErrorCode launch;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  // A failed request ends the flow before the launch, so "launch 1" is missing from the calls. A
  // failed launch has been tried, so it is listed.
  const Row rows[] = {
      {ReviewErrorCode::NoError, ReviewErrorCode::NoError, {"request", "launch 1"},
       {"###inapprew SHOW...", "###inapprew operation isDone:True isSuccessful:True", "###inapprew Show DONE"}},
      {ReviewErrorCode::StoreNotFound, ReviewErrorCode::NoError, {"request"},
       {"###inapprew SHOW...", "###inapprew ERR StoreNotFound"}},
      {ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, {"request", "launch 1"},
       {"###inapprew SHOW...", "###inapprew ERR ErrorLaunchingFlow"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines.back());
    Engine::Reset();
    // The previous row left the player marked as asked, which would shut the first gate here. A
    // reset alone keeps the preferences.
    PlayerPrefs::UseStore(nullptr);
    UseClockTime();
    ClearLog();
    StartRun({.isDebug = true}, Values{{"rate_review_delay", "0"}});
    // Set after StartRun, which replaces the recorder, and before the check that uses the results.
    review->requestResult = row.request;
    review->launchResult = row.launch;
    RunUntil(1);
    rateUs->ShowReviewCheck(true, 0.f);
    Settle();
    EXPECT_EQ(review->calls, row.calls);
    EXPECT_EQ(LinesStartingWith("###inapprew"), row.lines);
    // The mark is set whatever the store answers, so a failed review is not offered again.
    EXPECT_TRUE(Asked());
  }
}

}  // namespace
}  // namespace sixths
