// The mediation-backed units' link to the SDK's reports. Reports arrive on the SDK's delivery thread;
// each handler made here only queues its work on the main-thread dispatcher, together with the
// unit's weak life token, and the work runs in the next drain if the unit is still alive and the
// report's ad-unit id contains the unit's identifier. Unsubscribe (Dispose) waits for a raise in
// progress, so nothing reaches a unit afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "platform/engine/ThreadSafeEvent.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

class SdkReportRelay {
 public:
  SdkReportRelay() = default;
  SdkReportRelay(const SdkReportRelay&) = delete;
  SdkReportRelay& operator=(const SdkReportRelay&) = delete;
  ~SdkReportRelay() { Clear(); }

  // The SDK this unit talks to, taken once at initialisation and kept alive while subscribed.
  void Bind(std::shared_ptr<IMediationSdk> sdk) { sdk_ = std::move(sdk); }
  [[nodiscard]] IMediationSdk* sdk() const { return sdk_.get(); }
  [[nodiscard]] bool isSubscribed() const { return !unsubscribe_.empty(); }

  // Subscribes to `event`; `work` runs on the main thread with the report's arguments (the ad-unit id
  // first, as reported) while `life` lives and when `identifier` is a substring of the report's id.
  template <typename... Args>
  void Add(ThreadSafeEvent<const std::string&, Args...>& event, std::weak_ptr<int> life, std::string identifier,
           std::type_identity_t<std::function<void(const std::string&, const std::decay_t<Args>&...)>> work) {
    const auto id = event.Subscribe([life, identifier, work](const std::string& adUnitId, Args... args) {
      if (adUnitId.find(identifier) == std::string::npos) return;
      AllInOneMainThreadDispatcher::Enqueue([life, work, copies = std::make_tuple(adUnitId, std::decay_t<Args>(args)...)] {
        if (!life.lock()) return;
        std::apply(work, copies);
      });
    });
    unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
  }

  // The SDK-initialised report, queued the same way.
  void AddInitialized(ThreadSafeEvent<const SdkConfiguration&>& event, std::weak_ptr<int> life,
                      std::function<void()> work) {
    const auto id = event.Subscribe([life, work](const SdkConfiguration&) {
      AllInOneMainThreadDispatcher::Enqueue([life, work] {
        if (life.lock()) work();
      });
    });
    unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
  }

  void Clear() {
    for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
  }

 private:
  std::shared_ptr<IMediationSdk> sdk_;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace sixths
