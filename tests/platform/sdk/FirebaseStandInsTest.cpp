#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/sdk/ConfigValue.h"
#include "platform/sdk/DesktopFirebaseApp.h"
#include "platform/sdk/DesktopRemoteConfig.h"
#include "platform/sdk/RemoteConfigReply.h"
#include "support/TempDirectory.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;

TEST(FirebaseAppTest, ChecksAnswerTheConfiguredSequenceOnTheWorker) {
  DesktopFirebaseApp app({{DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableOther,
                           DependencyStatus::Available},
                          0ms});
  std::vector<DependencyStatus> seen;
  // Asks four times with three statuses configured, which shows that the last status repeats.
  for (int i = 0; i < 4; ++i) {
    std::promise<std::pair<DependencyStatus, std::thread::id>> answer;
    app.CheckAndFixDependenciesAsync([&answer](DependencyStatus status) {
      answer.set_value({status, std::this_thread::get_id()});
    });
    // Blocks until the callback has run, which also keeps the promise it refers to alive long
    // enough.
    const auto [status, thread] = answer.get_future().get();
    EXPECT_NE(thread, std::this_thread::get_id());
    seen.push_back(status);
  }
  EXPECT_EQ(seen, (std::vector{DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableOther,
                               DependencyStatus::Available, DependencyStatus::Available}));
  EXPECT_EQ(app.CheckCount(), 4);
  EXPECT_EQ(DependencyStatusFromName("UnavailableUpdating"), DependencyStatus::UnavailableUpdating);
  EXPECT_EQ(DependencyStatusFromName("Broken"), std::nullopt);
}

// A fixture with the development server and a remote-config stand-in pointed at it, on a clock the
// test sets.
class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port. The server must run before Make is called, because
    // the address is taken from it.
    ASSERT_TRUE(server_.Start(0).Ok());
    now_ = DateTime(DateTime::UNIX_EPOCH_TICKS + 1'700'000'000LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
    // The service may ask for the time on its worker while a test moves the clock, so reads go
    // through the locked Now().
    DateTime::SetUtcNowSource([this] { return Now(); });
    // With the memory sink as the only one, a test can count the exact lines that the service
    // logs. TearDown puts a console sink back.
    Debug::ClearSinks();
    log_ = std::make_shared<MemoryLogSink>();
    Debug::AddSink(log_);
    service_ = Make({});
  }
  void TearDown() override {
    // The service goes first, so that its worker no longer needs the clock and the sinks removed
    // below.
    service_.reset();
    DateTime::SetUtcNowSource({});
    Debug::ClearSinks();
    Debug::AddSink(std::make_shared<ConsoleLogSink>());
  }

  std::unique_ptr<DesktopRemoteConfig> Make(DesktopRemoteConfig::Options options) {
    // Only an empty address is filled in, so a test can pass its own. A service with no address at
    // all has to be built without this helper.
    if (options.url.empty()) options.url = server_.BaseUrl() + DevServer::REMOTE_CONFIG_PATH;
    return std::make_unique<DesktopRemoteConfig>(options);
  }
  // Turns the callback into a blocking call; a service that never called back would hang the test
  // here. The default expiry of 0 makes each call ask the server.
  TaskOutcome FetchAndWait(IRemoteConfigService& service, std::chrono::seconds expiry = 0s) {
    std::promise<TaskOutcome> done;
    service.FetchAsync(expiry, [&done](TaskOutcome outcome) { done.set_value(outcome); });
    return done.get_future().get();
  }
  DateTime Now() {
    std::lock_guard lock(nowMutex_);
    return now_;
  }
  void Advance(std::chrono::seconds seconds) {
    std::lock_guard lock(nowMutex_);
    now_ = now_.AddSeconds(static_cast<double>(seconds.count()));
  }

  DevServer server_;
  std::mutex nowMutex_;
  DateTime now_;
  std::shared_ptr<MemoryLogSink> log_;
  std::unique_ptr<DesktopRemoteConfig> service_;
};

TEST_F(RemoteConfigServiceTest, FetchedValuesApplyOnlyAfterActivation) {
  // One default is a text and the other a bool, which reads back as the text "false".
  service_->SetDefaults({{"inter_delay", std::string("30")}, {"isPartOfBonusExperiment", false}});
  server_.SetRemoteConfig({{"inter_delay", "45"}, {"is_hint_allowed", "YES"}});

  EXPECT_EQ(service_->GetValue("inter_delay").StringValue(), "30");
  EXPECT_EQ(service_->GetValue("inter_delay").Source(), ValueSource::DefaultValue);
  EXPECT_EQ(service_->GetValue("isPartOfBonusExperiment").StringValue(), "false");
  // A key with neither a default nor a fetched value still gives a value, marked as static.
  EXPECT_EQ(service_->GetValue("unknown").Source(), ValueSource::StaticValue);

  ASSERT_EQ(FetchAndWait(*service_), TaskOutcome::Completed);
  const auto info = service_->Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(info.fetchTime, now_);
  EXPECT_EQ(service_->GetValue("inter_delay").StringValue(), "30");  // fetched, not yet active
  EXPECT_FALSE(service_->HasKey("is_hint_allowed"));

  // The new values are in force as soon as the call returns, in spite of its name. The result
  // tells whether fetched values were waiting.
  EXPECT_TRUE(service_->ActivateAsync());
  EXPECT_EQ(service_->GetValue("inter_delay").StringValue(), "45");
  EXPECT_EQ(service_->GetValue("inter_delay").Source(), ValueSource::RemoteValue);
  EXPECT_TRUE(service_->GetValue("is_hint_allowed").BooleanValue());
  // The keys of defaults and remote values are merged and in byte order, so "P" sorts before "_";
  // inter_delay is in both but listed once.
  EXPECT_EQ(service_->Keys(), (std::vector<std::string>{"inter_delay", "isPartOfBonusExperiment", "is_hint_allowed"}));
  EXPECT_FALSE(service_->ActivateAsync());  // nothing new waits
}

TEST_F(RemoteConfigServiceTest, ThrottledFetchRefusesFurtherFetchesUntilItsEnd) {
  // The queued reply serves one request. After it the server answers with the values set on the
  // next line.
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Throttled(30));
  server_.SetRemoteConfig({{"inter_delay", "45"}});

  EXPECT_EQ(FetchAndWait(*service_), TaskOutcome::Faulted);
  auto info = service_->Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(info.throttledEndTime, now_.AddSeconds(30));

  // One second before the throttling ends, the service refuses by itself and the request count
  // stays at 1.
  Advance(29s);
  EXPECT_EQ(FetchAndWait(*service_), TaskOutcome::Faulted);
  EXPECT_EQ(service_->RequestCount(), 1);  // refused without asking the server
  EXPECT_EQ(service_->Info().lastFetchFailureReason, FetchFailureReason::Throttled);

  // The end is exclusive: at exactly 30 s the fetch goes out again.
  Advance(1s);
  EXPECT_EQ(FetchAndWait(*service_), TaskOutcome::Completed);
  EXPECT_EQ(service_->RequestCount(), 2);
}

TEST_F(RemoteConfigServiceTest, FailedAndMalformedRepliesAreErrorsThatKeepTheActiveValues) {
  server_.SetRemoteConfig({{"inter_delay", "45"}});
  // Activates a good value first, so each failure below has something it could wrongly replace.
  ASSERT_EQ(FetchAndWait(*service_), TaskOutcome::Completed);
  service_->ActivateAsync();

  struct Row {
    const char* name;
    DevReply reply;
  };
  // Valid JSON is not enough: a list and a null value count as errors just like text cut off in
  // the middle.
  const std::vector<Row> rows = {
      {"server error", DevReply::Status(500)},
      {"not JSON", DevReply::Body("{\"inter_delay\": ")},
      {"a list", DevReply::Body("[1, 2]")},
      {"a null value", DevReply::Body(R"({"inter_delay": null})")},
      {"an empty body", DevReply::Body("")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server_.QueueReply(DevRoute::RemoteConfig, row.reply);
    // Cleared for each row, so that the count below proves one line per failure.
    log_->Clear();
    EXPECT_EQ(FetchAndWait(*service_), TaskOutcome::Faulted);
    const auto info = service_->Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
    // A failed fetch leaves nothing to activate, and the active value stays at 45.
    EXPECT_FALSE(service_->ActivateAsync());
    EXPECT_EQ(service_->GetValue("inter_delay").StringValue(), "45");
    ASSERT_EQ(log_->Lines().size(), 1u);
    EXPECT_TRUE(log_->Lines()[0].starts_with("RemoteConfig: fetch failed: "));
  }
}

TEST_F(RemoteConfigServiceTest, UnreachableOrSlowServerIsAnError) {
  // Starts and stops a server to learn a port on which nothing listens any more, so the connection
  // is refused.
  const int closedPort = [] {
    DevServer probe;
    const int port = probe.Start(0).Value();
    probe.Stop();
    return port;
  }();
  DesktopRemoteConfig::Options refusedOptions;
  refusedOptions.url = fmt::format("http://127.0.0.1:{}/remote-config", closedPort);
  auto refused = Make(refusedOptions);
  EXPECT_EQ(FetchAndWait(*refused), TaskOutcome::Faulted);
  EXPECT_EQ(refused->Info().lastFetchFailureReason, FetchFailureReason::Error);

  // The reply takes 10 s against a timeout of 200 ms, so the timeout has to end this fetch.
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(10s));
  DesktopRemoteConfig::Options slowOptions;
  slowOptions.fetchTimeout = 200ms;
  auto slow = Make(slowOptions);
  EXPECT_EQ(FetchAndWait(*slow), TaskOutcome::Faulted);
  EXPECT_EQ(slow->Info().lastFetchFailureReason, FetchFailureReason::Error);

  // Built directly, since Make would fill in the address. The fetch fails before any request is
  // made.
  auto nowhere = std::make_unique<DesktopRemoteConfig>(DesktopRemoteConfig::Options{});
  EXPECT_EQ(FetchAndWait(*nowhere), TaskOutcome::Faulted);
  EXPECT_EQ(nowhere->RequestCount(), 0);
}

TEST_F(RemoteConfigServiceTest, CacheExpiryServesRecentValuesWithoutAsking) {
  ASSERT_EQ(FetchAndWait(*service_), TaskOutcome::Completed);
  // The values were fetched at the same clock time, so they are younger than 3600 s and no second
  // request is made.
  EXPECT_EQ(FetchAndWait(*service_, 3600s), TaskOutcome::Completed);
  EXPECT_EQ(service_->RequestCount(), 1);
  EXPECT_EQ(FetchAndWait(*service_, 0s), TaskOutcome::Completed);
  EXPECT_EQ(service_->RequestCount(), 2);
}

TEST_F(RemoteConfigServiceTest, CacheExpiryStillHoldsAfterActivation) {
  ASSERT_EQ(FetchAndWait(*service_), TaskOutcome::Completed);
  // Activation uses up the waiting values but must not reset their age, or the next fetch would
  // ask the server again.
  EXPECT_TRUE(service_->ActivateAsync());
  EXPECT_EQ(FetchAndWait(*service_, 3600s), TaskOutcome::Completed);
  EXPECT_EQ(service_->RequestCount(), 1);
  // At an age of exactly 3600 s the cache no longer counts as fresh.
  Advance(3600s);
  EXPECT_EQ(FetchAndWait(*service_, 3600s), TaskOutcome::Completed);
  EXPECT_EQ(service_->RequestCount(), 2);
}

// Each "start" is a new service over the same state file, as a new run of the game is.
class RemoteConfigAcrossRunsTest : public RemoteConfigServiceTest {
 protected:
  std::unique_ptr<DesktopRemoteConfig> Start() {
    DesktopRemoteConfig::Options options;
    // The state file is the only link between two starts; the service made by the base fixture has
    // none.
    options.stateFile = StateFile();
    return Make(options);
  }
  [[nodiscard]] std::filesystem::path StateFile() const { return data_.Path() / DesktopRemoteConfig::STATE_FILE_NAME; }
  TempDirectory data_;
};

TEST_F(RemoteConfigAcrossRunsTest, AThrottledStartMakesNoRequestOnTheNextStart) {
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Throttled(3600));
  server_.SetRemoteConfig({{"inter_delay", "45"}});
  {
    auto first = Start();
    EXPECT_EQ(FetchAndWait(*first), TaskOutcome::Faulted);
  }
  // Counted at the server, because each service object has a request count of its own.
  ASSERT_EQ(server_.Requests(DevRoute::RemoteConfig).size(), 1u);

  Advance(600s);
  auto second = Start();
  const auto info = second->Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  // Of the 3600 s of throttling 600 have passed, which leaves 3000.
  EXPECT_EQ(info.throttledEndTime, now_.AddSeconds(3000));
  EXPECT_EQ(FetchAndWait(*second), TaskOutcome::Faulted);
  EXPECT_EQ(second->Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(server_.Requests(DevRoute::RemoteConfig).size(), 1u);
  // Ends the second run before the third opens the same state file.
  second.reset();

  Advance(3000s);
  auto third = Start();
  EXPECT_EQ(FetchAndWait(*third), TaskOutcome::Completed);
  EXPECT_EQ(server_.Requests(DevRoute::RemoteConfig).size(), 2u);
}

TEST_F(RemoteConfigAcrossRunsTest, ActiveAndFetchedValuesAndTheCacheAgeComeBack) {
  server_.SetRemoteConfig({{"inter_delay", "45"}});
  {
    auto first = Start();
    first->SetDefaults({{"inter_delay", std::string("30")}});
    ASSERT_EQ(FetchAndWait(*first), TaskOutcome::Completed);
    EXPECT_TRUE(first->ActivateAsync());
    // The 45 is active by now, and the 60 fetched next stays waiting. The state file must keep the
    // two apart.
    server_.SetRemoteConfig({{"inter_delay", "60"}});
    ASSERT_EQ(FetchAndWait(*first), TaskOutcome::Completed);
    // Destroyed with the second fetch waiting unactivated.
  }
  // Taken before the clock moves, to compare with the fetch time that the next start restores.
  const DateTime fetchedAt = now_;
  server_.Stop();  // the next start has no network
  Advance(60s);

  auto second = Start();
  // This start sets no defaults and cannot reach the server, so the value can only come from the
  // state file.
  EXPECT_EQ(second->GetValue("inter_delay").StringValue(), "45");
  EXPECT_EQ(second->GetValue("inter_delay").Source(), ValueSource::RemoteValue);
  EXPECT_EQ(second->Info().fetchTime, fetchedAt);
  EXPECT_EQ(second->Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(FetchAndWait(*second, 3600s), TaskOutcome::Completed);  // served from the cache
  EXPECT_EQ(second->RequestCount(), 0);
  // The fetch left waiting by the first run can be activated in this one.
  EXPECT_TRUE(second->ActivateAsync());
  EXPECT_EQ(second->GetValue("inter_delay").StringValue(), "60");
  second.reset();

  // A third start reads 60 as active, so the activation itself was saved too.
  EXPECT_EQ(Start()->GetValue("inter_delay").StringValue(), "60");
}

TEST_F(RemoteConfigAcrossRunsTest, AnUnusableStateFileIsLoggedAndReplaced) {
  // Each text is broken in one way: cut off, an unknown version, a list in place of a text, and a
  // negative time.
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"not JSON", "{\"active\": "},
      {"another layout", R"({"version": 99})"},
      {"a value that is not a text", R"({"version": 1, "active": {"k": [1]}, "fetched": null, "fetchTime": 0,
          "lastFetchStatus": "Success", "lastFetchFailureReason": "Invalid", "throttledEndTime": 0})"},
      {"a time out of range", R"({"version": 1, "active": {}, "fetched": null, "fetchTime": -5,
          "lastFetchStatus": "Success", "lastFetchFailureReason": "Invalid", "throttledEndTime": 0})"},
  };
  for (const auto& [name, text] : rows) {
    SCOPED_TRACE(name);
    data_.WriteFile(DesktopRemoteConfig::STATE_FILE_NAME, text);
    log_->Clear();
    auto service = Start();
    ASSERT_EQ(log_->Lines().size(), 1u);
    EXPECT_TRUE(log_->Lines()[0].starts_with("RemoteConfig: " + StateFile().string() + ": cannot be read back"))
        << log_->Lines()[0];
    // The whole file is given up, not just its bad entry, so k has no value even in the row that
    // names it.
    EXPECT_EQ(service->GetValue("k").Source(), ValueSource::StaticValue);
    EXPECT_EQ(service->Info().fetchTime, RemoteConfigInfo{}.fetchTime);
  }
  server_.SetRemoteConfig({{"k", "v"}});
  {
    // Starts over the last broken text; the fetch and the activation must replace it with a
    // readable file.
    auto service = Start();
    ASSERT_EQ(FetchAndWait(*service), TaskOutcome::Completed);
    service->ActivateAsync();
  }
  log_->Clear();
  EXPECT_EQ(Start()->GetValue("k").StringValue(), "v");
  // An empty log shows that the replaced file was read without complaint.
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(RemoteConfigServiceTest, DestroyingTheServiceAbortsItsFetch) {
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(30s));
  std::atomic<bool> called{false};
  // The loop below waits until the server has the request, so the service is destroyed in the
  // middle of a fetch.
  service_->FetchAsync(0s, [&called](TaskOutcome) { called = true; });
  while (server_.Requests().empty()) std::this_thread::sleep_for(1ms);
  const auto started = std::chrono::steady_clock::now();
  service_.reset();
  // The reply would take 30 s, so ending within 5 s means the fetch was aborted and not waited
  // for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The callback must not run after the destruction, since it refers to a local variable of its
  // caller.
  EXPECT_FALSE(called);
}

TEST(RemoteConfigValueTest, ReadingsOfTheService) {
  // An empty optional means that this reading throws.
  struct Row {
    const char* text;
    std::optional<std::int64_t> asLong;
    std::optional<double> asDouble;
    std::optional<bool> asBool;
  };
  // Commas are dropped as group separators wherever they stand before the decimal point, so "0,25"
  // reads as 25, but one after the point is an error. The long number is one above the largest
  // 64-bit integer and therefore reads only as a double. An empty text is false, yet not a number.
  const Row rows[] = {
      {"7", 7, 7.0, std::nullopt},
      {" -12 ", -12, -12.0, std::nullopt},
      {"+3", 3, 3.0, std::nullopt},
      {"12.5", std::nullopt, 12.5, std::nullopt},
      {"1e-3", std::nullopt, 0.001, std::nullopt},
      {"1,000.5", std::nullopt, 1000.5, std::nullopt},
      {"0,25", std::nullopt, 25.0, std::nullopt},
      {"1.5,0", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, false},
      {"1", 1, 1.0, true},
      {"0", 0, 0.0, false},
      {"YES", std::nullopt, std::nullopt, true},
      {"On", std::nullopt, std::nullopt, true},
      {"f", std::nullopt, std::nullopt, false},
      {"off", std::nullopt, std::nullopt, false},
      {"2", 2, 2.0, std::nullopt},
      {"9223372036854775808", std::nullopt, 9223372036854775808.0, std::nullopt},
      {"abc", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    const ConfigValue value(row.text, ValueSource::RemoteValue);
    if (row.asLong) {
      EXPECT_EQ(value.LongValue(), *row.asLong);
    } else {
      EXPECT_THROW((void)value.LongValue(), RemoteConfigFormatError);
    }
    if (row.asDouble) {
      EXPECT_DOUBLE_EQ(value.DoubleValue(), *row.asDouble);
    } else {
      EXPECT_THROW((void)value.DoubleValue(), RemoteConfigFormatError);
    }
    if (row.asBool) {
      EXPECT_EQ(value.BooleanValue(), *row.asBool);
    } else {
      EXPECT_THROW((void)value.BooleanValue(), RemoteConfigFormatError);
    }
  }
}

TEST(RemoteConfigReplyTest, ShapesOfTheReply) {
  struct Row {
    std::string body;
    bool ok;
  };
  // Only a flat object passes, and its values may be texts, numbers or booleans. The byte 0xFF
  // cannot occur in UTF-8. The last two rows have a key at the greatest length and one character
  // over it.
  const std::vector<Row> rows = {
      {R"({"a":"1","b":"text"})", true},
      {R"({"n": 12.5, "t": true})", true},
      {"{}", true},
      {"", false},
      {"[]", false},
      {R"("text")", false},
      {R"({"a": {"b": "c"}})", false},
      {R"({"a": ["b"]})", false},
      {R"({"": "empty key"})", false},
      {"{\"a\": \"\xff\"}", false},
      {"{\"" + std::string(RemoteConfigReply::MAX_KEY_LENGTH, 'k') + "\": \"x\"}", true},
      {"{\"" + std::string(RemoteConfigReply::MAX_KEY_LENGTH + 1, 'k') + "\": \"x\"}", false},
  };
  for (const Row& row : rows) {
    // Shortened, because the rows with long keys would flood the output.
    SCOPED_TRACE(row.body.substr(0, 40));
    EXPECT_EQ(RemoteConfigReply::Parse(row.body).Ok(), row.ok);
  }
  const auto parsed = RemoteConfigReply::Parse(R"({"n": 12.5, "t": true, "s": "x"})");
  ASSERT_TRUE(parsed.Ok());
  // Numbers and booleans are turned into their text form.
  EXPECT_EQ(parsed.Value(), (RemoteConfigReply::Values{{"n", "12.5"}, {"t", "true"}, {"s", "x"}}));

  std::string many = "{";
  // The <= makes one parameter more than the limit. Each entry ends in a comma, and the closing
  // brace replaces the last one, so the JSON is valid and only the count can be the reason for the
  // refusal.
  for (std::size_t i = 0; i <= RemoteConfigReply::MAX_PARAMETERS; ++i) many += fmt::format("\"k{}\":\"v\",", i);
  many.back() = '}';
  EXPECT_FALSE(RemoteConfigReply::Parse(many).Ok());
}

}  // namespace
}  // namespace sixths
