#include "platform/sdk/DesktopRemoteConfig.h"

#include <fmt/format.h>

#include <charconv>
#include <set>

#include "platform/engine/Debug.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/RemoteConfigReply.h"

namespace sixths {
namespace {

std::mutex installedMutex;
std::shared_ptr<IRemoteConfigService> installed;

}  // namespace

std::shared_ptr<IRemoteConfigService> IRemoteConfigService::Current() {
  std::lock_guard lock(installedMutex);
  if (!installed) installed = std::make_shared<DesktopRemoteConfig>(DesktopRemoteConfig::Options{});
  return installed;
}

void IRemoteConfigService::Install(std::shared_ptr<IRemoteConfigService> service) {
  std::lock_guard lock(installedMutex);
  installed = std::move(service);
}

// Everything the main thread and the worker share, under one mutex. Held by shared pointer so that a
// job still queued on a shared worker never reaches a destroyed service.
struct DesktopRemoteConfig::State {
  mutable std::mutex mutex;
  std::map<std::string, std::string, std::less<>> defaults;
  std::optional<std::map<std::string, std::string, std::less<>>> fetched;
  std::map<std::string, std::string, std::less<>> active;
  RemoteConfigInfo info;
  std::atomic<bool> closed{false};
  std::atomic<int> requests{0};
};

DesktopRemoteConfig::DesktopRemoteConfig(Options options, std::shared_ptr<SdkWorker> worker)
    : options_(std::move(options)),
      worker_(worker ? std::move(worker) : std::make_shared<SdkWorker>("firebase")),
      state_(std::make_shared<State>()) {}

DesktopRemoteConfig::~DesktopRemoteConfig() { state_->closed = true; }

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
  const auto finish = [&](TaskOutcome outcome, LastFetchStatus status, FetchFailureReason reason) {
    {
      std::lock_guard lock(state.mutex);
      state.info.lastFetchStatus = status;
      state.info.lastFetchFailureReason = reason;
      if (status == LastFetchStatus::Success) state.info.fetchTime = now;
    }
    if (onDone && !state.closed) onDone(outcome);
  };
  const auto failed = [&](const std::string& why) {
    if (options.logFailures) Debug::LogError("RemoteConfig: fetch failed: " + why);
  };

  {
    std::lock_guard lock(state.mutex);
    if (now < state.info.throttledEndTime) {
      state.info.lastFetchStatus = LastFetchStatus::Failure;
      state.info.lastFetchFailureReason = FetchFailureReason::Throttled;
    } else if (cacheExpiration.count() > 0 && state.fetched &&
               now < state.info.fetchTime.AddSeconds(static_cast<double>(cacheExpiration.count()))) {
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
    if (onDone && !state.closed) onDone(TaskOutcome::Faulted);
    return;
  }
  if (early == LastFetchStatus::Success) {
    if (onDone && !state.closed) onDone(TaskOutcome::Completed);
    return;
  }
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
    std::chrono::seconds wait = options.defaultThrottle;
    if (const auto header = response.Header("Retry-After")) {
      long long seconds = 0;
      const auto [end, error] = std::from_chars(header->data(), header->data() + header->size(), seconds);
      if (error == std::errc{} && end == header->data() + header->size() && seconds >= 0) {
        wait = std::chrono::seconds(seconds);
      }
    }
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
  std::lock_guard lock(state_->mutex);
  if (!state_->fetched) return false;
  state_->active = std::move(*state_->fetched);
  state_->fetched.reset();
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
