// A remote-configuration service without a server: `serverValues` is what a fetch brings (none: the
// fetch fails), answered from a thread of its own as the SDK answers from its worker. Defaults,
// fetched and active values layer as in the real service; fetched values younger than the cache
// expiration are kept without asking. The destructor waits for fetches still on their way.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/DateTime.h"
#include "platform/sdk/IRemoteConfigService.h"

namespace sixths::test {

class FakeRemoteConfig final : public IRemoteConfigService {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  FakeRemoteConfig() = default;
  FakeRemoteConfig(const FakeRemoteConfig&) = delete;
  FakeRemoteConfig& operator=(const FakeRemoteConfig&) = delete;
  // A fetch's callback may drop the last reference (it asks the service slot for the service): that
  // thread is left to end on its own, since joining it from itself would wait for itself.
  ~FakeRemoteConfig() override {
    for (std::jthread& fetch : fetches_) {
      if (fetch.get_id() == std::this_thread::get_id()) fetch.detach();
    }
  }

  void SetServerValues(std::optional<Values> values) {
    std::lock_guard lock(mutex_);
    serverValues_ = std::move(values);
  }
  [[nodiscard]] int RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  void SetDefaults(const RemoteDefaults& defaults) override {
    std::lock_guard lock(mutex_);
    defaults_.clear();
    for (const auto& [key, value] : defaults) {
      defaults_[key] = std::holds_alternative<bool>(value) ? (std::get<bool>(value) ? "true" : "false")
                                                            : std::get<std::string>(value);
    }
  }
  void FetchAsync(std::chrono::seconds cacheExpiration, FetchDone onDone) override {
    fetches_.emplace_back([this, cacheExpiration, onDone = std::move(onDone)] {
      const TaskOutcome outcome = Fetch(cacheExpiration);
      if (onDone) onDone(outcome);
    });
  }
  [[nodiscard]] RemoteConfigInfo Info() const override {
    std::lock_guard lock(mutex_);
    return info_;
  }
  bool ActivateAsync() override {
    std::lock_guard lock(mutex_);
    if (!fetched_) return false;
    active_ = std::move(*fetched_);
    fetched_.reset();
    return true;
  }
  [[nodiscard]] std::vector<std::string> Keys() const override {
    std::lock_guard lock(mutex_);
    Values all = defaults_;
    all.insert(active_.begin(), active_.end());
    std::vector<std::string> keys;
    for (const auto& entry : all) keys.push_back(entry.first);
    return keys;
  }
  [[nodiscard]] bool HasKey(std::string_view key) const override {
    std::lock_guard lock(mutex_);
    return defaults_.contains(key) || active_.contains(key);
  }
  [[nodiscard]] ConfigValue GetValue(std::string_view key) const override {
    std::lock_guard lock(mutex_);
    if (const auto found = active_.find(key); found != active_.end()) return {found->second, ValueSource::RemoteValue};
    if (const auto found = defaults_.find(key); found != defaults_.end()) return {found->second, ValueSource::DefaultValue};
    return {};
  }

 private:
  TaskOutcome Fetch(std::chrono::seconds cacheExpiration) {
    std::lock_guard lock(mutex_);
    const DateTime now = DateTime::UtcNow();
    if (cacheExpiration.count() > 0 && info_.lastFetchStatus == LastFetchStatus::Success &&
        now < info_.fetchTime.AddSeconds(static_cast<double>(cacheExpiration.count()))) {
      return TaskOutcome::Completed;
    }
    ++requests_;
    if (!serverValues_) {
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      return TaskOutcome::Faulted;
    }
    fetched_ = *serverValues_;
    info_.fetchTime = now;
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.lastFetchFailureReason = FetchFailureReason::Invalid;
    return TaskOutcome::Completed;
  }

  mutable std::mutex mutex_;
  std::optional<Values> serverValues_;
  Values defaults_;
  std::optional<Values> fetched_;
  Values active_;
  RemoteConfigInfo info_;
  int requests_ = 0;
  // Last, so that the fetch threads end before the members they use go away.
  std::vector<std::jthread> fetches_;
};

}  // namespace sixths::test
