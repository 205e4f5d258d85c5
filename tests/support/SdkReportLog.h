// Subscribes to every full-screen report of a mediation SDK and keeps them as lines
// ("interstitial loaded ID", "rewarded displayFailed ID -24", "rewarded reward ID 1 coins"), with
// the impressions paid, and whether any report arrived on the thread that made the log (the SDK must
// answer on its own thread). Unsubscribes when destroyed.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths::test {

// The handlers capture this object's address and the clean-up entries refer to the SDK's events,
// so the log can't be copied and the SDK has to outlive it. Reports may arrive on another thread
// while the test reads, so the handlers and the accessors share one mutex.
class SdkReportLog {
 public:
  explicit SdkReportLog(IMediationSdk& sdk) {
    Hook(sdk.initialized, [this](const SdkConfiguration& configuration) {
      Add(fmt::format("initialized {}", ConsentDialogStateName(configuration.consentDialogState)));
    });
    Watch(sdk.interstitial, "interstitial");
    Watch(sdk.rewarded, "rewarded");
    Hook(sdk.rewarded.rewardReceived, [this](const std::string& id, const AdReward& reward) {
      Add(fmt::format("rewarded reward {} {} {}", id, reward.amount, reward.label));
    });
    Hook(sdk.banner.loaded, [this](const std::string& id) { Add("banner loaded " + id); });
    Hook(sdk.banner.loadFailed, [this](const std::string& id, const Error& error) {
      Add(fmt::format("banner loadFailed {} {}", id, error.code.value_or(0)));
    });
    Hook(sdk.banner.revenuePaid, [this](const std::string& id, const AdImpression& impression) { Paid("banner", id, impression); });
  }
  // Runs before any member is destroyed, so the mutex and the vectors still exist while the
  // handlers are being removed.
  ~SdkReportLog() {
    for (const auto& unsubscribe : unsubscribes_) unsubscribe();
  }
  SdkReportLog(const SdkReportLog&) = delete;
  SdkReportLog& operator=(const SdkReportLog&) = delete;

  // The lines since the last Take.
  [[nodiscard]] std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    // Swapping under the lock puts a line added meanwhile either in this result or in the next
    // one, never in both. Impressions, the last error and the thread flag are not reset.
    return std::exchange(lines_, {});
  }
  [[nodiscard]] std::vector<AdImpression> Impressions() const {
    std::lock_guard lock(mutex_);
    return impressions_;
  }
  // The last error message of a failure report.
  [[nodiscard]] std::string LastErrorMessage() const {
    std::lock_guard lock(mutex_);
    return lastErrorMessage_;
  }
  [[nodiscard]] bool AnyOnOwnerThread() const {
    std::lock_guard lock(mutex_);
    return onOwnerThread_;
  }

 private:
  template <typename... Args, typename Handler>
  void Hook(ThreadSafeEvent<Args...>& event, Handler handler) {
    const auto id = event.Subscribe(std::move(handler));
    // Keeps the event by reference and the id by value, which lets one list undo subscriptions of
    // differing event types.
    unsubscribes_.push_back([&event, id] { event.Unsubscribe(id); });
  }

  void Watch(FullscreenAdReports& reports, const std::string& kind) {
    // Pointers let the loop bind the original events instead of copies. Each handler copies
    // `kind`, because the caller's string is a temporary that is gone once Watch returns.
    for (auto [event, what] : {std::pair{&reports.loaded, "loaded"}, std::pair{&reports.displayed, "displayed"},
                               std::pair{&reports.clicked, "clicked"}, std::pair{&reports.hidden, "hidden"}}) {
      Hook(*event, [this, kind, what = std::string(what)](const std::string& id) { Add(kind + " " + what + " " + id); });
    }
    for (auto [event, what] : {std::pair{&reports.loadFailed, "loadFailed"}, std::pair{&reports.displayFailed, "displayFailed"}}) {
      Hook(*event, [this, kind, what = std::string(what)](const std::string& id, const Error& error) {
        {
          // The inner scope releases the mutex before Add locks it again; std::mutex is not
          // recursive, so holding it would deadlock. Storing the message first means a test that
          // sees the line can already read its message.
          std::lock_guard lock(mutex_);
          lastErrorMessage_ = error.message;
        }
        // An error without a code prints 0: "interstitial loadFailed ID 0".
        Add(fmt::format("{} {} {} {}", kind, what, id, error.code.value_or(0)));
      });
    }
    Hook(reports.revenuePaid, [this, kind](const std::string& id, const AdImpression& impression) { Paid(kind, id, impression); });
  }

  void Paid(const std::string& kind, const std::string& id, const AdImpression& impression) {
    {
      std::lock_guard lock(mutex_);
      impressions_.push_back(impression);
    }
    Add(kind + " revenue " + id);
  }

  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    // Every handler ends here, so one check covers all reports. The flag stays set once raised.
    if (std::this_thread::get_id() == owner_) onOwnerThread_ = true;
    lines_.push_back(std::move(line));
  }

  const std::thread::id owner_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<AdImpression> impressions_;
  std::string lastErrorMessage_;
  bool onOwnerThread_ = false;
  // Needs no lock: only construction and destruction touch it.
  std::vector<std::function<void()>> unsubscribes_;
};

}  // namespace sixths::test
