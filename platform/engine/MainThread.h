// The runtime belongs to one thread, the main thread: objects and their handles (Ref, ObjectTable),
// the World, and every Engine call. Nothing there locks, so another thread that resolves a Ref or
// makes an object races the frame. Debug builds assert the rule at those entry points.
//
// Code on another thread (an SDK callback, a worker) hands work over without resolving a Ref:
// either AllInOneMainThreadDispatcher::Enqueue(action) (static, any thread; the action runs in the
// next frame's drain), or a shared core: the component owns a shared_ptr to a small locked state,
// the worker's callback holds that core (never the component) and writes its result there, and the
// component reads it from its Update or a poll hook.
#pragma once

#include <atomic>
#include <cassert>
#include <thread>

namespace sixths {

class MainThread {
 public:
  // Makes the calling thread the owner; Engine::Reset does. Before any claim the first thread to
  // ask becomes the owner.
  static void Claim() { owner_.store(std::this_thread::get_id(), std::memory_order_relaxed); }

  [[nodiscard]] static bool IsCurrent() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner = owner_.load(std::memory_order_relaxed);
    if (owner == std::thread::id{} && owner_.compare_exchange_strong(owner, self, std::memory_order_relaxed)) return true;
    return owner == self;
  }

 private:
  static inline std::atomic<std::thread::id> owner_{};
};

}  // namespace sixths

// Debug builds stop at an engine call made off the main thread.
#define SIXTHS_ASSERT_MAIN_THREAD()                                                                      \
  assert(::sixths::MainThread::IsCurrent() &&                                                              \
         "engine call off the main thread: hand the work over with AllInOneMainThreadDispatcher::Enqueue " \
         "or a shared core (platform/engine/MainThread.h)")
