/*
 * Exercises Firebase initialisation and the remote configuration controller, mostly through the
 * desktop SDK classes talking to a development server on loopback, and once through a scripted
 * service. A typical test sets the server's values, makes the controller, adds its handlers and
 * then calls FirebaseInitializer::instance(), which leads through the dependency check and the
 * fetch to the update flag and the handlers. Checks and fetches run on a worker thread while the
 * test steps frames, so tests wait for a condition instead of a fixed number of frames. The clock
 * is fixed so that log lines with times can be compared whole.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "kit/analytics/FirebaseCrashlytics.h"
#include "kit/analytics/FirebaseInitializer.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/DesktopFirebaseApp.h"
#include "platform/sdk/DesktopRemoteConfig.h"
#include "support/EngineFixture.h"
#include "support/PollUntil.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;

// Firebase with a dependency check of the given answers and a remote configuration served by the
// development server on an ephemeral port.
class FirebaseKitFixture : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(server_.Start(0).Ok());
    // With a fixed clock, the fetch time and the end of a throttle in the log are known in
    // advance.
    DateTime::SetUtcNowSource([] {
      // 2024-03-05 14:07:09 UTC.
      return DateTime(DateTime::UNIX_EPOCH_TICKS + 1'709'647'629LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
    });
    // An empty list scripts no failures. A test that wants some calls UseDependencyAnswers again
    // before it starts the initialiser.
    UseDependencyAnswers({});
    DesktopRemoteConfig::Options options;
    // The address can be built only after Start, because the port is chosen there.
    options.url = server_.BaseUrl() + DevServer::REMOTE_CONFIG_PATH;
    options.logFailures = false;
    remote_ = std::make_shared<DesktopRemoteConfig>(options, worker_);
    IRemoteConfigService::Install(remote_);
  }
  // Also called by hand between the rows of FailedFetchesLeaveTheControllerWaiting, so it has to
  // leave a state from which SetUp can run again. The worker is kept and shared by the next app
  // and configuration.
  void TearDown() override {
    EngineFixture::TearDown();
    IFirebaseApp::Install(nullptr);
    IRemoteConfigService::Install(nullptr);
    app_.reset();
    remote_.reset();
    DateTime::SetUtcNowSource({});
  }

  // Replaces the app that is installed. The answers are used up in order, one for each check, with
  // no delay before them.
  void UseDependencyAnswers(std::vector<DependencyStatus> answers) {
    app_ = std::make_shared<DesktopFirebaseApp>(DesktopFirebaseApp::Options{std::move(answers), 0ms}, worker_);
    IFirebaseApp::Install(app_);
  }
  // Steps frames until `done` holds (the SDK's worker runs meanwhile).
  template <typename Done>
  void StepUntil(Done done) {
    // The condition is checked on the test's thread between frames, so whatever it reads from a
    // worker's handler must be atomic or locked.
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, done));
  }
  // Logging is switched on because many tests compare the controller's lines and
  // StepUntilFetchAnswered waits for one of them. A test that turns it off has to wait for
  // isUpdated() instead.
  FirebaseRemoteConfigController* MakeController() {
    auto* object = GameObject::Create("FirebaseRemoteConfigController");
    auto* controller = object->AddComponent<FirebaseRemoteConfigController>();
    controller->_isLog = true;
    return controller;
  }
  // Steps until the fetch has been answered and, had it succeeded, dispatched.
  void StepUntilFetchAnswered() {
    StepUntil([this] {
      for (const auto& line : LogLines()) {
        // The space after "Fetch" matters: it matches "Fetch completed" and "Fetch encountered"
        // but not "Fetching data...", which is written before the answer.
        if (line.starts_with("### [FirebaseRemote]: Fetch ")) return true;
      }
      return false;
    });
    // The outcome line is written first; the rest of the answer is still being handled on the worker.
    worker_->Drain();
    // With the worker idle, a few frames let the main thread carry out what the answer left for
    // it.
    StepFrames(3);
  }
  [[nodiscard]] int CountLines(const std::string& line) const {
    const auto lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  DevServer server_;
  std::shared_ptr<SdkWorker> worker_ = std::make_shared<SdkWorker>("firebase");
  std::shared_ptr<DesktopFirebaseApp> app_;
  std::shared_ptr<DesktopRemoteConfig> remote_;
};

using FirebaseInitializerTest = FirebaseKitFixture;

TEST_F(FirebaseInitializerTest, FailsTwiceThenSucceedsAndRaisesEachEventOnce) {
  UseDependencyAnswers(
      {DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableUpdating, DependencyStatus::Available});
  FirebaseInitializer* initializer = FirebaseInitializer::instance();
  int mainRaised = 0;
  // These two are atomic because the worker's handler writes them while the test thread polls;
  // mainRaised belongs to the main thread's event and can stay a plain int.
  std::atomic<int> workerRaised{0};
  std::atomic<bool> workerOnOtherThread{false};
  const auto mainThread = std::this_thread::get_id();
  initializer->onFirebaseInitialized.Subscribe([&] { ++mainRaised; });
  initializer->onFirebaseInitializedFirebaseThread().Subscribe([&] {
    ++workerRaised;
    workerOnOtherThread = std::this_thread::get_id() != mainThread;
  });
  // This is the status before a check has answered, not an answer from the list.
  EXPECT_EQ(DependencyStatusName(initializer->dependencyStatus()), "UnavailableOther");

  // The worker's handlers may still be running when the main thread already sees the flag.
  StepUntil([&] { return mainRaised == 1 && workerRaised == 1; });
  EXPECT_TRUE(initializer->isFirebaseInitialized());
  EXPECT_TRUE(workerOnOtherThread);
  EXPECT_EQ(app_->CheckCount(), 3);
  // Two failed checks mean two full waits before the third can succeed, so at least twice the
  // delay must have passed.
  EXPECT_GE(Time::time(), 2 * FirebaseInitializer::RETRY_DELAY);
  EXPECT_EQ(CountLines("Could not resolve all Firebase dependencies: UnavailableUpdating"), 2);
  EXPECT_EQ(CountLines("Retry in 3 seconds..."), 2);
  EXPECT_EQ(initializer->dependencyStatus(), DependencyStatus::Available);

  // Neither event is replayed for a late subscriber.
  int late = 0;
  initializer->onFirebaseInitialized.Subscribe([&] { ++late; });
  // Five seconds is longer than the announced wait of three, so a further retry would show up in
  // the check count.
  StepSeconds(5);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(mainRaised, 1);
  EXPECT_EQ(app_->CheckCount(), 3);
}

TEST_F(FirebaseInitializerTest, CrashlyticsAnnouncesItselfAndNotesReadiness) {
  // The test does not call FirebaseInitializer::instance(), so the wait below can end only if
  // adding the component gets the initialisation going.
  auto* crashlytics = GameObject::Create("Crashlytics")->AddComponent<FirebaseCrashlytics>();
  StepFrames(1);
  EXPECT_TRUE(LogContains("Crashlytics Init"));
  EXPECT_FALSE(crashlytics->isFirebaseReady());
  StepUntil([&] { return crashlytics->isFirebaseReady(); });
}

using RemoteConfigControllerTest = FirebaseKitFixture;

TEST_F(RemoteConfigControllerTest, SuccessfulFetchUpdatesOnceInOrder) {
  server_.SetRemoteConfig({{"inter_delay", "45"}, {"facebook_login_button_enable", "True"}});
  auto* controller = MakeController();
  // Each entry covers a different case: inter_delay is also sent by the server, whose 45 must win
  // over 30, while rewarded_count_1 is not, so 5 stays and replaces the built-in default.
  controller->defaultData = {{"inter_delay", "30"}, {"rewarded_count_1", "5"}};
  std::vector<std::string> order;
  // Each entry names a key, the text expected for it and the actions to run on a match. The
  // comparison respects letter case: the server's "True" fires the first entry and not the second,
  // although both read as the same boolean.
  controller->onUpdatedAct = {
      {"facebook_login_button_enable", "True", {[&] { order.push_back("check matched"); }}},
      {"facebook_login_button_enable", "true", {[&] { order.push_back("check by letter case"); }}},
  };
  controller->onUpdated.Subscribe([&] { order.push_back("onUpdated 1"); });
  controller->onUpdated.Subscribe([&] { order.push_back("onUpdated 2"); });
  controller->ExecuteWhenInited([&] { order.push_back("queued 1"); });
  // A null action is accepted and dropped, without disturbing the actions queued around it.
  controller->ExecuteWhenInited(nullptr);
  controller->ExecuteWhenInited([&] { order.push_back("queued 2"); });
  FirebaseInitializer::instance();

  StepUntil([&] { return !order.empty(); });
  // The order is part of the contract: matching value checks first, then the onUpdated
  // subscribers, then the queued actions, each group in the order it was added.
  EXPECT_EQ(order, (std::vector<std::string>{"check matched", "onUpdated 1", "onUpdated 2", "queued 1", "queued 2"}));
  EXPECT_TRUE(controller->isUpdated());

  std::vector<std::string> fetchLines;
  for (const auto& line : LogLines()) {
    // Lines about single value reads and the Crashlytics announcement are left out, so the
    // comparison covers just the steps of the fetch.
    if (line.find("getvalue") == std::string::npos && line != "Crashlytics Init") fetchLines.push_back(line);
  }
  const std::vector<std::string> expected = {
      "### [FirebaseRemote]: InitializeFirebase",
      "### [FirebaseRemote]: Add Def inter_delay 30",
      "### [FirebaseRemote]: Add Def rewarded_count_1 5",
      "### [FirebaseRemote]: RemoteConfig configured and ready!",
      "### [FirebaseRemote]: Fetching data...",
      "### [FirebaseRemote]: Fetch completed successfully!",
      "Remote data loaded and ready (last fetch time 03/05/2024 14:07:09).",
      "### [FirebaseRemote]: Data loaded!",
      "### [FirebaseRemote]: CallOnFetched",
      "### [FirebaseRemote]: event facebook_login_button_enable is triggered! Value OK!",
      "### [FirebaseRemote]: event facebook_login_button_enable is NOT triggered! Value mismatch",
  };
  EXPECT_EQ(fetchLines, expected);

  // After the update an action runs at once; onUpdated is not raised again.
  bool ranAtOnce = false;
  controller->ExecuteWhenInited([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);
  // Ten more frames would expose an update that is dispatched again on a later frame.
  StepFrames(10);
  EXPECT_EQ(std::count(order.begin(), order.end(), "onUpdated 1"), 1);

  EXPECT_EQ(controller->GetValue<int>("inter_delay", -1), 45);
  // The scene default replaced the built-in one; the other built-ins are in place.
  const RemoteDefaults defaults = controller->Defaults();
  // std::get throws when the variant holds another type, so these lines also check that defaults
  // given as text stay text and the boolean one stays a boolean.
  EXPECT_EQ(std::get<std::string>(defaults.at("rewarded_count_1")), "5");
  EXPECT_EQ(std::get<std::string>(defaults.at("sessionLenghtToInvokeBonusMessage")), "10");
  EXPECT_EQ(std::get<bool>(defaults.at("isPartOfBonusExperiment")), false);
  // The server sent no such key, so the default text "5" is converted on reading, just as a
  // fetched value would be.
  EXPECT_EQ(controller->GetValue<std::int64_t>("rewarded_count_1", 0), 5);
}

TEST_F(RemoteConfigControllerTest, ActionHandedOverBetweenTheFlagAndTheDispatchKeepsItsPlace) {
  // Firebase never becomes ready, so the only fetch is the one started here.
  UseDependencyAnswers({DependencyStatus::UnavailableOther});
  server_.SetRemoteConfig({{"inter_delay", "45"}});
  auto* controller = MakeController();
  std::vector<std::string> order;
  controller->onUpdated.Subscribe([&] { order.push_back("onUpdated"); });
  controller->ExecuteWhenInited([&] { order.push_back("queued first"); });
  StepFrames(1);

  // Waiting here blocks the main thread, so no frame can run while the worker finishes the fetch.
  // That is how the test gets between the raised flag and the dispatch.
  controller->FetchDataAsync().wait();
  ASSERT_TRUE(controller->isUpdated());
  // The flag is up but the main thread has not dispatched yet: the action waits its turn.
  controller->ExecuteWhenInited([&] { order.push_back("queued second"); });
  EXPECT_TRUE(order.empty());
  StepFrames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"onUpdated", "queued first", "queued second"}));
}

TEST_F(RemoteConfigControllerTest, FailedFetchesLeaveTheControllerWaiting) {
  struct Row {
    const char* name;
    // Runs after SetUp has started the server and before the initialiser triggers the fetch, so
    // the fetch meets the arranged reply.
    std::function<void(DevServer&)> arrange;
    const char* outcomeLine;
    const char* failureLine;
  };
  // The throttled row asks for 90 seconds from the fixed clock: 14:07:09 plus 1:30 gives the
  // 14:08:39 in its line. The remaining rows, from a server error to a stopped server, all end in
  // the same general failure line.
  const std::vector<Row> rows = {
      {"throttled", [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Throttled(90)); },
       "### [FirebaseRemote]: Fetch encountered an error.", "Fetch throttled until 03/05/2024 14:08:39"},
      {"server error", [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Status(500)); },
       "### [FirebaseRemote]: Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"malformed reply", [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Body("<html>oops</html>")); },
       "### [FirebaseRemote]: Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"wrong shape", [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Body(R"(["inter_delay"])")); },
       "### [FirebaseRemote]: Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"server stopped", [](DevServer& s) { s.Stop(); }, "### [FirebaseRemote]: Fetch encountered an error.",
       "Fetch failed for unknown reason"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a log of its own, since StepUntilFetchAnswered would stop at once on an
    // outcome line left by the row before.
    TearDown();
    SetUp();
    row.arrange(server_);
    auto* controller = MakeController();
    bool updated = false;
    bool queued = false;
    controller->onUpdated.Subscribe([&] { updated = true; });
    controller->ExecuteWhenInited([&] { queued = true; });
    FirebaseInitializer::instance();

    StepUntilFetchAnswered();
    // The extra time would let a late dispatch show itself before the flags are checked.
    StepSeconds(2);
    EXPECT_TRUE(LogContains(row.outcomeLine));
    EXPECT_TRUE(LogContains(row.failureLine));
    EXPECT_FALSE(LogContains("### [FirebaseRemote]: Data loaded!"));
    EXPECT_FALSE(controller->isUpdated());
    EXPECT_FALSE(updated);
    EXPECT_FALSE(queued);
    // Readers still get the defaults.
    EXPECT_EQ(controller->GetValue<int>("rewarded_count_1", -1), 2);
    EXPECT_EQ(controller->GetValue<std::string>("no_such_key", "fallback"), "fallback");
  }
}

TEST_F(RemoteConfigControllerTest, GetValueConversions) {
  struct Row {
    const char* text;
    int asInt;
    float asFloat;
    // In these three columns an empty optional means that reading the text as that type throws
    // RemoteConfigFormatError. The int and float columns need no such mark, because a text they
    // cannot read gives 0.
    std::optional<bool> asBool;
    std::optional<std::int64_t> asLong;
    std::optional<double> asDouble;
  };
  // The number types treat a comma differently: "0,25" is 0.25 as a float, where the comma is the
  // decimal point, but 25 as a double, where it separates groups and is skipped. For the same
  // reason "1,000.5" is 1000.5 as a double and 0 as a float. "99999999999" does not fit 32 bits,
  // so it is 0 as an int and whole as a 64-bit value.
  const std::vector<Row> rows = {
      {"12.5", 0, 12.5f, std::nullopt, std::nullopt, 12.5},
      {"", 0, 0.f, false, std::nullopt, std::nullopt},
      {"abc", 0, 0.f, std::nullopt, std::nullopt, std::nullopt},
      {" 7 ", 7, 7.f, std::nullopt, 7, 7.0},
      {"-3", -3, -3.f, std::nullopt, -3, -3.0},
      {"0,25", 0, 0.25f, std::nullopt, std::nullopt, 25.0},
      {"1e-3", 0, 0.001f, std::nullopt, std::nullopt, 0.001},
      {"1,000.5", 0, 0.f, std::nullopt, std::nullopt, 1000.5},
      {"99999999999", 0, 99999999999.f, std::nullopt, 99999999999, 99999999999.0},
      {"YES", 0, 0.f, true, std::nullopt, std::nullopt},
      {"off", 0, 0.f, false, std::nullopt, std::nullopt},
      {"1", 1, 1.f, true, 1, 1.0},
      {"2", 2, 2.f, std::nullopt, 2, 2.0},
  };
  std::map<std::string, std::string> values;
  // Keys are made from the row's index, k0, k1 and so on, so the reading loop below can rebuild
  // them.
  for (std::size_t i = 0; i < rows.size(); ++i) values[fmt::format("k{}", i)] = rows[i].text;
  server_.SetRemoteConfig(values);
  auto* controller = MakeController();
  controller->_isLog = false;
  FirebaseInitializer::instance();
  StepUntil([&] { return controller->isUpdated(); });
  StepFrames(1);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const std::string key = fmt::format("k{}", i);
    SCOPED_TRACE(fmt::format("\"{}\"", row.text));
    EXPECT_EQ(controller->GetValue<std::string>(key, "default"), row.text);
    // No row expects 99, so a result of 0 proves that the text was found and converted, not that
    // the default came back.
    EXPECT_EQ(controller->GetValue<int>(key, 99), row.asInt);
    EXPECT_FLOAT_EQ(controller->GetValue<float>(key, 99.f), row.asFloat);
    if (row.asBool) {
      // The default passed is the opposite of the expected value, so returning the default would
      // fail the row.
      EXPECT_EQ(controller->GetValue<bool>(key, !*row.asBool), *row.asBool);
    } else {
      EXPECT_THROW((void)controller->GetValue<bool>(key, false), RemoteConfigFormatError);
    }
    if (row.asLong) {
      EXPECT_EQ(controller->GetValue<std::int64_t>(key, 99), *row.asLong);
    } else {
      EXPECT_THROW((void)controller->GetValue<std::int64_t>(key, 0), RemoteConfigFormatError);
    }
    if (row.asDouble) {
      EXPECT_DOUBLE_EQ(controller->GetValue<double>(key, 99.0), *row.asDouble);
    } else {
      EXPECT_THROW((void)controller->GetValue<double>(key, 0.0), RemoteConfigFormatError);
    }
  }
  // A key the service does not know gives the caller's default, whatever the type.
  EXPECT_EQ(controller->GetValue<int>("unknown", 5), 5);
  EXPECT_FLOAT_EQ(controller->GetValue<float>("unknown", 0.5f), 0.5f);
  EXPECT_EQ(controller->GetValue<bool>("unknown", true), true);
  EXPECT_EQ(controller->GetValue<std::string>("unknown", "x"), "x");
}

TEST_F(RemoteConfigControllerTest, AddDefaultKeepsTheFirstValueAndHandsOverTheWholeMap) {
  auto* controller = MakeController();
  // The first value given for a key stays, so the 9 on the next line is ignored.
  controller->AddDefault("rate_review_delay", "3");
  controller->AddDefault("rate_review_delay", "9");
  controller->AddDefault("inter_delay", "30");
  // No frame has been stepped and the initialiser has not started, so AddDefault itself must have
  // handed the values to the service.
  EXPECT_EQ(remote_->GetValue("rate_review_delay").StringValue(), "3");
  // Both keys are present after separate calls, so the later call did not replace the earlier
  // default.
  EXPECT_EQ(remote_->Keys(), (std::vector<std::string>{"inter_delay", "rate_review_delay"}));
  // A default added by a component before initialisation wins over the built-in one.
  controller->AddDefault("rewarded_count_1", "7");
  FirebaseInitializer::instance();
  StepUntil([&] { return controller->isUpdated(); });
  EXPECT_EQ(remote_->GetValue("rewarded_count_1").StringValue(), "7");
  // The built-in default is a boolean, and the service gives it back as the text "false".
  EXPECT_EQ(remote_->GetValue("isPartOfBonusExperiment").StringValue(), "false");
}

// A service whose fetch ends at once with a scripted outcome and fetch information.
class ScriptedRemoteConfig final : public IRemoteConfigService {
 public:
  // The test sets the outcome and the fetch information before each fetch and reads the activation
  // count after it.
  TaskOutcome outcome = TaskOutcome::Completed;
  RemoteConfigInfo info;
  int activations = 0;

  void SetDefaults(const RemoteDefaults&) override {}
  // Calls back before returning, on the caller's thread, so the fetch is over without a worker or
  // a frame.
  void FetchAsync(std::chrono::seconds, FetchDone onDone) override { onDone(outcome); }
  [[nodiscard]] RemoteConfigInfo Info() const override { return info; }
  bool ActivateAsync() override {
    ++activations;
    return true;
  }
  [[nodiscard]] std::vector<std::string> Keys() const override { return {}; }
  [[nodiscard]] bool HasKey(std::string_view) const override { return false; }
  [[nodiscard]] ConfigValue GetValue(std::string_view) const override { return {}; }
};

TEST_F(RemoteConfigControllerTest, FetchOutcomesAndTheirLines) {
  const DateTime fetched(DateTime::UNIX_EPOCH_TICKS + 1'709'647'629LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
  const DateTime throttledUntil = fetched.AddSeconds(90);
  struct Row {
    const char* name;
    bool isLog;
    TaskOutcome outcome;
    LastFetchStatus status;
    FetchFailureReason reason;
    std::vector<std::string> lines;
    bool updated;
  };
  // Success last: the update flag stays up for the rest of the run.
  const std::vector<Row> rows = {
      {"pending", false, TaskOutcome::Cancelled, LastFetchStatus::Pending, FetchFailureReason::Invalid,
       {"Latest Fetch call still pending."}, false},
      {"cancelled, logged", true, TaskOutcome::Cancelled, LastFetchStatus::Pending, FetchFailureReason::Invalid,
       {"### [FirebaseRemote]: Fetching data...", "### [FirebaseRemote]: Fetch canceled.",
        "Latest Fetch call still pending."},
       false},
      {"failure, invalid", false, TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Invalid, {}, false},
      {"failure, throttled", false, TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled,
       {"Fetch throttled until 03/05/2024 14:08:39"}, false},
      {"failure, error", false, TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error,
       {"Fetch failed for unknown reason"}, false},
      {"success", false, TaskOutcome::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid,
       {"Remote data loaded and ready (last fetch time 03/05/2024 14:07:09)."}, true},
  };
  auto service = std::make_shared<ScriptedRemoteConfig>();
  // Takes the place of the desktop service from SetUp and has to be installed before the
  // controller is used. One controller and one service then serve all the rows.
  IRemoteConfigService::Install(service);
  auto* controller = MakeController();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service->outcome = row.outcome;
    service->info.lastFetchStatus = row.status;
    service->info.lastFetchFailureReason = row.reason;
    service->info.fetchTime = fetched;
    service->info.throttledEndTime = throttledUntil;
    controller->_isLog = row.isLog;
    // The log keeps growing from row to row, so the size before the fetch marks where this row's
    // lines begin.
    const std::size_t before = LogLines().size();
    controller->FetchDataAsync().wait();
    const auto lines = LogLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), row.lines);
    EXPECT_EQ(controller->isUpdated(), row.updated);
    // The count runs on across rows: it must stay 0 through the pending, cancelled and failed rows
    // and reach 1 in the last, because only a successful fetch is activated.
    EXPECT_EQ(service->activations, row.updated ? 1 : 0);
  }
}

// A plain TEST is enough, since the formatting is static and needs no engine, server or worker.
TEST(RemoteConfigControllerTextTest, GeneralDateTimeForm) {
  const DateTime time(DateTime::UNIX_EPOCH_TICKS + 1'709'647'629LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
  // The month comes before the day, so 5 March is written 03/05, and the hours run to 24.
  EXPECT_EQ(FirebaseRemoteConfigController::GeneralDateTime(time), "03/05/2024 14:07:09");
  // At the epoch, day, month and time parts are all padded to two digits, and midnight is written
  // as 00.
  EXPECT_EQ(FirebaseRemoteConfigController::GeneralDateTime(DateTime(DateTime::UNIX_EPOCH_TICKS)), "01/01/1970 00:00:00");
}

}  // namespace
}  // namespace sixths
