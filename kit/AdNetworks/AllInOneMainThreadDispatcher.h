// Runs queued work on the main thread during its per-frame update. Work triggered on an SDK callback
// thread (an interstitial closing, say) is handed over here: the static Enqueue(action) may be called
// from any thread and needs no dispatcher in hand, so the caller resolves no Ref off the main thread.
// The queue is shared by every dispatcher and guarded by one re-entrant lock, held for each enqueue
// and while the drain takes the queued work, never while the work runs (an SDK thread that raises a
// report under its own lock may be waiting here); work enqueued by a queued action still runs in the
// same drain.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class AllInOneMainThreadDispatcher : public Behaviour {
 public:
  AllInOneMainThreadDispatcher() = default;
  AllInOneMainThreadDispatcher(const AllInOneMainThreadDispatcher& other) : Behaviour(other) {}

  // Queues `action` from any thread; it runs inside the next drain, in queue order with the other
  // queued work. An exception from it is logged and the drain goes on.
  static void Enqueue(std::function<void()> action);
  // Queues the start of `routine` on this dispatcher's component (skipped if it is gone by then).
  // Any thread may call it on a dispatcher it was handed on the main thread while that one lives.
  void Enqueue(Routine routine);

  // A dispatcher has started and is still alive. This and Instance() resolve a Ref: main thread only.
  [[nodiscard]] static bool Exists();
  // The first dispatcher that started and is still alive; when there is none, an error line says so
  // and the result is nullptr.
  [[nodiscard]] static AllInOneMainThreadDispatcher* Instance();

 protected:
  void Awake() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDestroy() override;

 private:
  using QueuedWork = std::function<void()>;

  static void EnsureResetHook();

  static std::recursive_mutex _executionQueueLock;
  static std::deque<QueuedWork> _executionQueue;
  // Moved on whenever the queue is cleared, so a drain in progress drops what it had taken.
  static std::atomic<std::uint64_t> _clearGeneration;
  // Set with every enqueue and cleared when the drain takes the queue (both under the lock), so that
  // a frame with nothing queued neither locks nor allocates.
  static std::atomic<bool> _queued;
  static Ref<AllInOneMainThreadDispatcher> _instance;
};

}  // namespace sixths
