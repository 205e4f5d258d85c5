// The one shape of a platform service's slot: `Install` puts an implementation in (a test double, or
// the application's configured stand-in), `Current` hands out the installed one, else a default made
// on first use, and `Engine::Reset` empties the slot, so a double never outlives its test. Each
// service interface keeps one slot behind its static `Install` and `Current`.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/engine/Engine.h"

namespace sixths {

template <typename Interface>
class ServiceSlot {
 public:
  using MakeDefault = std::function<std::shared_ptr<Interface>()>;

  // `makeDefault` runs (under the slot's lock) whenever the slot is asked for while empty; it must
  // not ask this slot for its service.
  explicit ServiceSlot(MakeDefault makeDefault) : makeDefault_(std::move(makeDefault)) {
    Engine::AddResetHook([this] { Install(nullptr); });
  }
  ServiceSlot(const ServiceSlot&) = delete;
  ServiceSlot& operator=(const ServiceSlot&) = delete;

  // Never null. Safe from any thread; the caller's copy keeps the service alive through its call
  // even if another thread installs a different one meanwhile.
  [[nodiscard]] std::shared_ptr<Interface> Current() {
    std::lock_guard lock(mutex_);
    if (!service_) {
      service_ = makeDefault_();
      generation_.fetch_add(1, std::memory_order_release);
    }
    return service_;
  }

  // Moves on whenever the slot's service changes (an install, a default made); never 0. A reader
  // that took it before Current knows its service is still the installed one while it stays put.
  [[nodiscard]] std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  // nullptr goes back to a fresh default on the next Current. Safe from any thread.
  void Install(std::shared_ptr<Interface> service) {
    std::shared_ptr<Interface> previous;
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(service_, std::move(service));
      generation_.fetch_add(1, std::memory_order_release);
    }
    // Released outside the lock: a service's destructor may join a worker that asks for the slot.
    previous.reset();
  }

 private:
  std::mutex mutex_;
  MakeDefault makeDefault_;
  std::shared_ptr<Interface> service_;
  std::atomic<std::uint64_t> generation_{1};
};

// A main-thread reader's hold on a slot's service as one implementation, for code that asks every
// frame: the slot's lock and the cast are paid again only after the slot's generation moved. The
// service is held weakly, so a replaced one is never kept alive by it.
template <typename Implementation>
class CachedService {
 public:
  // `generation` read before `current` is called, so that a change in between is seen next time.
  template <typename CurrentFn>
  [[nodiscard]] std::shared_ptr<Implementation> Get(std::uint64_t generation, CurrentFn&& current) const {
    if (generation != generation_) {
      service_ = std::dynamic_pointer_cast<Implementation>(current());
      generation_ = generation;
    }
    return service_.lock();
  }

 private:
  mutable std::uint64_t generation_ = 0;
  mutable std::weak_ptr<Implementation> service_;
};

// A shared pointer to a process-wide instance that the slot does not own, for services whose
// default lives as long as the process (and resets itself through its own reset hook).
template <typename Interface, typename Implementation>
[[nodiscard]] std::shared_ptr<Interface> Unowned(Implementation& instance) {
  return std::shared_ptr<Interface>(std::shared_ptr<Interface>{}, &instance);
}

}  // namespace sixths
