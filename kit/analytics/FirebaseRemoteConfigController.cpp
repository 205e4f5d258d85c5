#include "kit/analytics/FirebaseRemoteConfigController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "kit/analytics/FirebaseInitializer.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<FirebaseRemoteConfigController, SingletonMono<FirebaseRemoteConfigController>> registration{
    "FirebaseRemoteConfigController"};

// The built-in defaults, registered during initialisation unless a default exists already.
constexpr const char* BUILT_IN_REWARDED_COUNT = "2";
constexpr const char* BUILT_IN_SESSION_LENGTH = "10";
constexpr bool BUILT_IN_IS_PART_OF_BONUS_EXPERIMENT = false;

// Returns a view into the caller's text, valid only as long as that text lives. The casts are
// needed because std::isspace is undefined for negative char values.
std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}
}  // namespace

// ---- reading values (main thread)

int FirebaseRemoteConfigController::ParseInt(const std::string& text) {
  // " 12 " gives 12. Text that does not parse gives 0, not the defValue passed to GetValue.
  return NumberText::TryParseInt(TrimWhiteSpace(text)).value_or(0);
}

float FirebaseRemoteConfigController::ParseFloat(std::string text) {
  // "1,5" is read as 1.5, but "1,234.5" becomes "1.234.5", which is no number and gives 0. The
  // text is taken by value, so the caller's string stays unchanged.
  std::replace(text.begin(), text.end(), ',', '.');
  return NumberText::TryParseFloat(TrimWhiteSpace(text)).value_or(0.f);
}

template <typename T>
T FirebaseRemoteConfigController::GetValue(std::string_view key, T defValue) {
  // Read at every clearing: the line is built only when it goes somewhere.
  if (_isLog && Debug::LogsNormalLines()) Log(std::string("### getvalue ").append(key));
  const auto service = IRemoteConfigService::Current();
  if (!service->HasKey(key)) return defValue;
  const ConfigValue value = service->GetValue(key);
  if constexpr (std::is_same_v<T, std::string>) {
    return value.StringValue();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return value.LongValue();
  } else if constexpr (std::is_same_v<T, double>) {
    return value.DoubleValue();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value.BooleanValue();
  } else if constexpr (std::is_same_v<T, int>) {
    return ParseInt(value.StringValue());
  } else {
    static_assert(std::is_same_v<T, float>, "GetValue supports std::string, int64_t, double, bool, int and float");
    return ParseFloat(value.StringValue());
  }
}

template std::string FirebaseRemoteConfigController::GetValue<std::string>(std::string_view, std::string);
template std::int64_t FirebaseRemoteConfigController::GetValue<std::int64_t>(std::string_view, std::int64_t);
template double FirebaseRemoteConfigController::GetValue<double>(std::string_view, double);
template bool FirebaseRemoteConfigController::GetValue<bool>(std::string_view, bool);
template int FirebaseRemoteConfigController::GetValue<int>(std::string_view, int);
template float FirebaseRemoteConfigController::GetValue<float>(std::string_view, float);

// ---- defaults (any thread)

void FirebaseRemoteConfigController::Core::AddDefault(const std::string& key, const RemoteDefault& value) {
  // One lock covers the test and the insertion, so two threads adding the same key cannot both
  // pass the test. The mutex is not recursive: nothing called while it is held may enter
  // AddDefault or Defaults.
  std::lock_guard lock(defaultsMutex);
  if (defaults.contains(key)) return;
  defaults.emplace(key, value);
  // Handed over under the lock, so the service always gets the map as it stands.
  IRemoteConfigService::Current()->SetDefaults(defaults);
}

void FirebaseRemoteConfigController::AddDefault(const std::string& key, const std::string& value) {
  core_->AddDefault(key, value);
}

RemoteDefaults FirebaseRemoteConfigController::Defaults() const {
  std::lock_guard lock(core_->defaultsMutex);
  return core_->defaults;
}

// ---- start-up (main thread)

void FirebaseRemoteConfigController::Start() {
  core_->isLog = _isLog;
  // A copy: later changes to the component's defaultData do not reach Core.
  core_->defaultData = defaultData;
  if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
    std::weak_ptr<Core> weak = core_;
    readinessSubscription_ = initializer->onFirebaseInitializedFirebaseThread().Subscribe([weak] {
      if (const auto core = weak.lock()) core->InitializeFirebase(core);
    });
  }
  // Started even without an initializer; the routine then waits until a fetch begun through
  // FetchDataAsync succeeds.
  StartCoroutine(WaitInit());
}

void FirebaseRemoteConfigController::OnDestroy() {
  // Zero means no subscription. Unlike the main-thread event, this one is not bound to the
  // component, so it has to be unsubscribed by hand.
  if (readinessSubscription_ != 0) {
    if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
      initializer->onFirebaseInitializedFirebaseThread().Unsubscribe(readinessSubscription_);
    }
    readinessSubscription_ = 0;
  }
  SingletonMono<FirebaseRemoteConfigController>::OnDestroy();
}

// ---- initialisation and fetch (the SDK's threads)

void FirebaseRemoteConfigController::Core::Log(const std::string& text) const {
  if (isLog) Debug::Log(LOG_PREFIX + text);
}

void FirebaseRemoteConfigController::Log(const std::string& text) const {
  if (_isLog) Debug::Log(LOG_PREFIX + text);
}

void FirebaseRemoteConfigController::Core::InitializeFirebase(const std::shared_ptr<Core>& self) {
  Log("InitializeFirebase");
  for (const auto& entry : defaultData) {
    Log("Add Def " + entry.key + " " + entry.value);
    AddDefault(entry.key, entry.value);
  }
  {
    // AddDefault takes this same lock, so the built-ins go straight into the map. try_emplace
    // keeps a value that the scene or an earlier AddDefault has set, and one SetDefaults call
    // hands over all of them.
    std::lock_guard lock(defaultsMutex);
    defaults.try_emplace(KEY_REWARDED_COUNT, std::string(BUILT_IN_REWARDED_COUNT));
    defaults.try_emplace(KEY_SESSION_LEGTH_TO_INVOKE_BONUS, std::string(BUILT_IN_SESSION_LENGTH));
    defaults.try_emplace(KEY_IS_PART_OF_BONUS_EXPERIMENT, BUILT_IN_IS_PART_OF_BONUS_EXPERIMENT);
    IRemoteConfigService::Current()->SetDefaults(defaults);
  }
  Log("RemoteConfig configured and ready!");
  (void)FetchDataAsync(self);
}

std::shared_future<void> FirebaseRemoteConfigController::Core::FetchDataAsync(const std::shared_ptr<Core>& self) {
  Log("Fetching data...");
  // Held by shared_ptr because a std::promise cannot be copied, while the callback that captures
  // it may need to be.
  auto done = std::make_shared<std::promise<void>>();
  std::shared_future<void> future = done->get_future().share();
  IRemoteConfigService::Current()->FetchAsync(std::chrono::seconds(0), [self, done](TaskOutcome outcome) {
    self->FetchComplete(outcome);
    // Set after FetchComplete, so whoever waits on the future finds its effects done. It is set
    // for cancelled and faulted fetches too: a ready future does not mean success.
    done->set_value();
  });
  return future;
}

std::shared_future<void> FirebaseRemoteConfigController::FetchDataAsync() {
  core_->isLog = _isLog;
  return core_->FetchDataAsync(core_);
}

void FirebaseRemoteConfigController::Core::FetchComplete(TaskOutcome outcome) {
  switch (outcome) {
    case TaskOutcome::Cancelled: Log("Fetch canceled."); break;
    case TaskOutcome::Faulted: Log("Fetch encountered an error."); break;
    case TaskOutcome::Completed: Log("Fetch completed successfully!"); break;
  }
  // The task's outcome is only logged; what happens next depends on the status the service itself
  // reports.
  const auto service = IRemoteConfigService::Current();
  const RemoteConfigInfo info = service->Info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Success:
      // Asked for and not awaited: the flag goes up as soon as activation has been requested.
      (void)service->ActivateAsync();
      // Written through Debug::Log directly, so it appears even with _isLog off.
      Debug::Log(fmt::format("Remote data loaded and ready (last fetch time {}).", GeneralDateTime(info.fetchTime)));
      OnDataLoaded();
      break;
    // The flag stays down and no new fetch is started from here, so WaitInit keeps waiting.
    case LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case FetchFailureReason::Throttled:
          Debug::Log("Fetch throttled until " + GeneralDateTime(info.throttledEndTime));
          break;
        case FetchFailureReason::Error: Debug::Log("Fetch failed for unknown reason"); break;
        case FetchFailureReason::Invalid: break;
      }
      break;
    case LastFetchStatus::Pending: Debug::Log("Latest Fetch call still pending."); break;
  }
}

void FirebaseRemoteConfigController::Core::OnDataLoaded() {
  Log("Data loaded!");
  // Never lowered again. WaitInit ends after one dispatch, so a later successful fetch does not
  // announce a second update.
  _isUpdated = true;
}

// ---- the update, on the main thread

Routine FirebaseRemoteConfigController::WaitInit() {
  while (!core_->_isUpdated.load()) co_await NextFrame{};
  // Raised before any handler runs: an action that a handler passes to ExecuteWhenInited runs at
  // once, ahead of those still queued.
  dispatched_ = true;
  CallOnFetched();
  onUpdated.Invoke();
  while (!_waitInitTasks.empty()) {
    std::function<void()> task = std::move(_waitInitTasks.front());
    _waitInitTasks.pop_front();
    if (task) task();
  }
}

void FirebaseRemoteConfigController::CallOnFetched() {
  Log("CallOnFetched");
  const auto service = IRemoteConfigService::Current();
  // Handlers run inside this loop, so they must not add or remove entries of onUpdatedAct.
  for (const auto& check : onUpdatedAct) {
    if (service->GetValue(check.key).StringValue() == check.valueCheck) {
      Log("event " + check.key + " is triggered! Value OK!");
      for (const auto& handler : check.action) {
        if (handler) handler();
      }
    } else {
      Log("event " + check.key + " is NOT triggered! Value mismatch");
    }
  }
}

void FirebaseRemoteConfigController::ExecuteWhenInited(std::function<void()> action) {
  // The flag and the queue have no lock, which is why this belongs to the main thread. An empty
  // action is accepted and skipped on both paths.
  if (!dispatched_) {
    _waitInitTasks.push_back(std::move(action));
    return;
  }
  if (action) action();
}

void FirebaseRemoteConfigController::DisplayData() {
  Log("Current Data:");
  // The value is read and converted even when logging is off, so text that is not an integer
  // throws here regardless.
  Log(std::string(KEY_REWARDED_COUNT) + " : " +
      NumberText::ToText(IRemoteConfigService::Current()->GetValue(KEY_REWARDED_COUNT).LongValue()));
}

std::string FirebaseRemoteConfigController::GeneralDateTime(const DateTime& time) {
  using namespace std::chrono;
  // Ticks are counted from the Unix epoch and cut to whole seconds, with no time zone applied.
  // 90061 seconds split into day 1 and 3661 seconds, giving "01/02/1970 01:01:01".
  const sys_seconds point(seconds((time.Ticks() - DateTime::UNIX_EPOCH_TICKS) / DateTime::TICKS_PER_SECOND));
  // floor rounds down even before 1970, so the time of day stays non-negative: one second before
  // the epoch is 23:59:59 of the previous day.
  const auto day = floor<days>(point);
  const year_month_day date(day);
  const hh_mm_ss clock(point - day);
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), static_cast<int>(date.year()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count());
}

}  // namespace sixths
