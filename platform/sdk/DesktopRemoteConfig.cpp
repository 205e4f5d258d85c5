#include "platform/sdk/DesktopRemoteConfig.h"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/RemoteConfigReply.h"
#include "platform/sdk/RemoteConfigState.h"

namespace sixths {
namespace {

ServiceSlot<IRemoteConfigService>& Slot() {
  static ServiceSlot<IRemoteConfigService> slot(
      [] { return std::make_shared<DesktopRemoteConfig>(DesktopRemoteConfig::Options{}); });
  return slot;
}

using Values = RemoteConfigState::Values;

}  // namespace

std::shared_ptr<IRemoteConfigService> IRemoteConfigService::Current() { return Slot().Current(); }

void IRemoteConfigService::Install(std::shared_ptr<IRemoteConfigService> service) { Slot().Install(std::move(service)); }

// Everything the main thread and the worker share, under one mutex. Held by shared pointer so that a
// job still queued on a shared worker never reaches a destroyed service.
struct DesktopRemoteConfig::State {
  mutable std::mutex mutex;
  Values defaults;
  std::optional<Values> fetched;
  Values active;
  RemoteConfigInfo info;
  // Changed since the state file was last written (never set without a file).
  bool unsaved = false;
  std::filesystem::path file;
  // Held for a whole write, so that the worker's and the destructor's writes never interleave.
  std::mutex saveMutex;
  std::atomic<bool> closed{false};
  std::atomic<int> requests{0};
};

DesktopRemoteConfig::DesktopRemoteConfig(Options options, std::shared_ptr<SdkWorker> worker)
    : options_(std::move(options)),
      worker_(worker ? std::move(worker) : std::make_shared<SdkWorker>("firebase")),
      state_(std::make_shared<State>()) {
  state_->file = options_.stateFile;
  // Read at once rather than on the worker: the last active values must answer the first reading,
  // and the file is a few kilobytes.
  if (!state_->file.empty()) Load(*state_);
}

DesktopRemoteConfig::~DesktopRemoteConfig() {
  state_->closed = true;
  // The worker drops jobs not yet started when it stops, so a change made just before quitting is
  // written here.
  Save(*state_);
}

void DesktopRemoteConfig::Load(State& state) {
  std::ifstream in(state.file, std::ios::binary);
  if (!in) return;  // never written: a first run
  std::ostringstream text;
  text << in.rdbuf();
  auto loaded = RemoteConfigState::Parse(text.str());
  if (!loaded) {
    Debug::LogError(fmt::format("RemoteConfig: {}: cannot be read back ({}); starting without the remembered values",
                                state.file.string(), loaded.ErrorMessage()));
    return;
  }
  RemoteConfigState& saved = loaded.Value();
  // A run that ended during a fetch never heard its answer.
  if (saved.info.lastFetchStatus == LastFetchStatus::Pending) {
    saved.info.lastFetchStatus = LastFetchStatus::Failure;
    saved.info.lastFetchFailureReason = FetchFailureReason::Error;
  }
  std::lock_guard lock(state.mutex);
  state.active = std::move(saved.active);
  state.fetched = std::move(saved.fetched);
  state.info = saved.info;
}

void DesktopRemoteConfig::Save(State& state) {
  std::lock_guard saving(state.saveMutex);
  std::string text;
  {
    std::lock_guard lock(state.mutex);
    if (!state.unsaved) return;
    text = RemoteConfigState{state.active, state.fetched, state.info}.ToJson();
    state.unsaved = false;
  }
  if (auto written = AtomicFile::Replace(state.file, text); !written) {
    Debug::LogError("RemoteConfig: the configuration is not kept for the next run: " + written.ErrorMessage());
  }
}

std::string DesktopRemoteConfig::DefaultText(const RemoteDefault& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<bool>(value) ? "true" : "false";
}

void DesktopRemoteConfig::SetDefaults(const RemoteDefaults& defaults) {
  std::map<std::string, std::string, std::less<>> texts;
  for (const auto& [key, value] : defaults) {
    if (key.empty() || key.size() > RemoteConfigReply::MAX_KEY_LENGTH) {
      Debug::LogError(fmt::format("RemoteConfig: the default key \"{}\" is empty or longer than {} characters; ignored",
                                  key.substr(0, 40), RemoteConfigReply::MAX_KEY_LENGTH));
      continue;
    }
    if (texts.size() == RemoteConfigReply::MAX_PARAMETERS) {
      Debug::LogError(fmt::format("RemoteConfig: more than {} defaults; \"{}\" and later keys ignored",
                                  RemoteConfigReply::MAX_PARAMETERS, key));
      break;
    }
    texts.emplace(key, DefaultText(value));
  }
  std::lock_guard lock(state_->mutex);
  state_->defaults = std::move(texts);
}

void DesktopRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration, FetchDone onDone) {
  // The job holds the state and a copy of the options, never `this`: it may run after the service is gone.
  worker_->Post([state = state_, options = options_, cacheExpiration, onDone = std::move(onDone)] {
    if (state->closed) return;
    Fetch(*state, options, cacheExpiration, onDone);
  });
}

int DesktopRemoteConfig::RequestCount() const { return state_->requests.load(); }

void DesktopRemoteConfig::Fetch(State& state, const Options& options, std::chrono::seconds cacheExpiration,
                                const FetchDone& onDone) {
  const DateTime now = DateTime::UtcNow();
  // Each way out records the outcome and writes it down before the caller hears of it, so a next run
  // started after the callback sees it.
  const auto complete = [&](TaskOutcome outcome) {
    {
      std::lock_guard lock(state.mutex);
      state.unsaved = !state.file.empty();
    }
    Save(state);
    if (onDone && !state.closed) onDone(outcome);
  };
  const auto finish = [&](TaskOutcome outcome, LastFetchStatus status, FetchFailureReason reason) {
    {
      std::lock_guard lock(state.mutex);
      state.info.lastFetchStatus = status;
      state.info.lastFetchFailureReason = reason;
      if (status == LastFetchStatus::Success) state.info.fetchTime = now;
    }
    complete(outcome);
  };
  const auto failed = [&](const std::string& why) {
    if (options.logFailures) Debug::LogError("RemoteConfig: fetch failed: " + why);
  };

  {
    std::lock_guard lock(state.mutex);
    if (now < state.info.throttledEndTime) {
      state.info.lastFetchStatus = LastFetchStatus::Failure;
      state.info.lastFetchFailureReason = FetchFailureReason::Throttled;
    } else if (cacheExpiration.count() > 0 && state.info.fetchTime > RemoteConfigInfo{}.fetchTime &&
               now < state.info.fetchTime.AddSeconds(static_cast<double>(cacheExpiration.count()))) {
      // The last successful fetch is recent enough, whether its values still wait or were activated.
      state.info.lastFetchStatus = LastFetchStatus::Success;
      state.info.lastFetchFailureReason = FetchFailureReason::Invalid;
    } else {
      state.info.lastFetchStatus = LastFetchStatus::Pending;
    }
  }
  LastFetchStatus early;
  {
    std::lock_guard lock(state.mutex);
    early = state.info.lastFetchStatus;
  }
  if (early == LastFetchStatus::Failure) {
    failed("throttled by the server's earlier reply");
    return complete(TaskOutcome::Faulted);
  }
  if (early == LastFetchStatus::Success) return complete(TaskOutcome::Completed);
  if (options.url.empty()) {
    failed("no remote configuration address is set");
    return finish(TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error);
  }

  HttpRequest request = HttpRequest::Get(options.url);
  request.Timeouts(std::min(CONNECT_TIMEOUT, options.fetchTimeout), options.fetchTimeout);
  request.maxBodyBytes = MAX_REPLY_BYTES;
  ++state.requests;
  const HttpResponse response = HttpClient::Fetch(std::move(request), options.http,
                                                  [&state](std::uint64_t, std::uint64_t) { return !state.closed.load(); });
  if (response.failure == HttpFailure::Cancelled) {
    return finish(TaskOutcome::Cancelled, LastFetchStatus::Failure, FetchFailureReason::Error);
  }
  if (response.status == 429) {
    const std::chrono::seconds wait = response.RetryAfter().value_or(options.defaultThrottle);
    {
      std::lock_guard lock(state.mutex);
      state.info.throttledEndTime = now.AddSeconds(static_cast<double>(wait.count()));
    }
    failed(fmt::format("throttled by the server for {} s", wait.count()));
    return finish(TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled);
  }
  if (!response.Ok()) {
    failed(fmt::format("{} ({})", response.error, options.url));
    return finish(TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error);
  }
  auto values = RemoteConfigReply::Parse(response.body);
  if (!values) {
    failed(values.ErrorMessage());
    return finish(TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error);
  }
  {
    std::lock_guard lock(state.mutex);
    state.fetched.emplace(values.Value().begin(), values.Value().end());
  }
  finish(TaskOutcome::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid);
}

RemoteConfigInfo DesktopRemoteConfig::Info() const {
  std::lock_guard lock(state_->mutex);
  return state_->info;
}

bool DesktopRemoteConfig::ActivateAsync() {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->fetched) return false;
    state_->active = std::move(*state_->fetched);
    state_->fetched.reset();
    if (state_->file.empty()) return true;
    state_->unsaved = true;
  }
  // The file is written on the worker; the destructor writes it should the worker not get to it.
  worker_->Post([state = state_] {
    if (!state->closed) Save(*state);
  });
  return true;
}

std::vector<std::string> DesktopRemoteConfig::Keys() const {
  std::lock_guard lock(state_->mutex);
  std::set<std::string, std::less<>> keys;
  for (const auto& [key, value] : state_->defaults) keys.insert(key);
  for (const auto& [key, value] : state_->active) keys.insert(key);
  return {keys.begin(), keys.end()};
}

bool DesktopRemoteConfig::HasKey(std::string_view key) const {
  std::lock_guard lock(state_->mutex);
  return state_->active.contains(key) || state_->defaults.contains(key);
}

ConfigValue DesktopRemoteConfig::GetValue(std::string_view key) const {
  std::lock_guard lock(state_->mutex);
  if (const auto it = state_->active.find(key); it != state_->active.end()) {
    return ConfigValue(it->second, ValueSource::RemoteValue);
  }
  if (const auto it = state_->defaults.find(key); it != state_->defaults.end()) {
    return ConfigValue(it->second, ValueSource::DefaultValue);
  }
  return ConfigValue({}, ValueSource::StaticValue);
}

}  // namespace sixths
