// An event that may be raised on a worker thread while the main thread subscribes or unsubscribes:
// the Firebase readiness event that fires on the SDK's thread. Handlers run on the raising thread in
// subscription order. Unsubscribe waits for a raise in progress on another thread, so once it returns
// the handler is not running and will not run; a handler may subscribe or unsubscribe during a raise
// on its own thread (added handlers are first called by the next raise, removed ones not again).
// Subscribe never waits for a raise: a thread that holds a lock a handler is waiting for (the
// dispatcher's drain, say) can still subscribe. A handler that throws is logged and the raise goes on
// (the log is safe from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/CallbackGuard.h"

namespace sixths {

template <typename... Args>
class ThreadSafeEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using SubscriptionId = std::uint64_t;

  SubscriptionId Subscribe(Handler handler) {
    std::lock_guard lock(listMutex_);
    const SubscriptionId id = nextId_++;
    entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }

  bool Unsubscribe(SubscriptionId id) {
    std::lock_guard raising(raiseMutex_);
    std::lock_guard lock(listMutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id == id) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Invoke(Args... args) const {
    std::lock_guard raising(raiseMutex_);
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(listMutex_);
      snapshot = entries_;
    }
    for (const Entry& entry : snapshot) {
      if (!Subscribed(entry.id)) continue;  // removed by an earlier handler of this raise
      GuardEntry("ThreadSafeEvent.Invoke", [&] { (*entry.handler)(args...); });
    }
  }

  [[nodiscard]] std::size_t Count() const {
    std::lock_guard lock(listMutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    SubscriptionId id;
    std::shared_ptr<Handler> handler;
  };

  bool Subscribed(SubscriptionId id) const {
    std::lock_guard lock(listMutex_);
    for (const Entry& entry : entries_) {
      if (entry.id == id) return true;
    }
    return false;
  }

  // Held for a whole raise, and by Unsubscribe so that it waits for one; recursive, as handlers may
  // unsubscribe during their own raise. Handlers run under it, never under the list's lock.
  mutable std::recursive_mutex raiseMutex_;
  // Guards the list only, for moments; Subscribe takes nothing else.
  mutable std::mutex listMutex_;
  std::vector<Entry> entries_;
  SubscriptionId nextId_ = 1;
};

}  // namespace sixths
