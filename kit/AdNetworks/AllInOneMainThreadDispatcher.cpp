#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"

#include <utility>

#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<AllInOneMainThreadDispatcher, Behaviour> registration{"AllInOneMainThreadDispatcher"};
}  // namespace

std::recursive_mutex AllInOneMainThreadDispatcher::_executionQueueLock;
std::deque<AllInOneMainThreadDispatcher::QueuedWork> AllInOneMainThreadDispatcher::_executionQueue;
std::atomic<std::uint64_t> AllInOneMainThreadDispatcher::_clearGeneration{0};
std::atomic<bool> AllInOneMainThreadDispatcher::_queued{false};
Ref<AllInOneMainThreadDispatcher> AllInOneMainThreadDispatcher::_instance;

void AllInOneMainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.push_back([action = std::move(action)] {
    GuardEntry("AllInOneMainThreadDispatcher.Enqueue", action);
  });
  _queued.store(true, std::memory_order_release);
}

void AllInOneMainThreadDispatcher::Enqueue(Routine routine) {
  // The routine is started later on the main thread; std::function needs a copyable target.
  auto pending = std::make_shared<Routine>(std::move(routine));
  Ref<AllInOneMainThreadDispatcher> self(this);
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.push_back([self, pending] {
    if (AllInOneMainThreadDispatcher* dispatcher = self.Get()) (void)dispatcher->StartCoroutine(std::move(*pending));
  });
  _queued.store(true, std::memory_order_release);
}

bool AllInOneMainThreadDispatcher::Exists() { return static_cast<bool>(_instance); }

AllInOneMainThreadDispatcher* AllInOneMainThreadDispatcher::Instance() {
  if (!Exists()) {
    Debug::LogError(
        "AllInOneMainThreadDispatcher could not be found in the scene: add it to a scene object before using it");
    return nullptr;
  }
  return _instance.Get();
}

void AllInOneMainThreadDispatcher::Awake() {
  EnsureResetHook();
  if (_instance) return;
  _instance = this;
  Object::DontDestroyOnLoad(gameObject());
}

FrameDue AllInOneMainThreadDispatcher::UpdateDue() const {
  return _queued.load(std::memory_order_acquire) ? FrameDue::Now() : FrameDue::Never();
}

void AllInOneMainThreadDispatcher::Update() {
  // The lock guards the queue only: a queued action that subscribes to (or unsubscribes from) an SDK
  // report while the SDK's thread raises it and waits here to enqueue would otherwise deadlock. Work
  // queued by a queued action still runs in this drain, after what was queued before it.
  // Most frames have nothing queued: the flag spares them the lock and an empty batch.
  while (_queued.load(std::memory_order_acquire)) {
    std::deque<QueuedWork> batch;
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(_executionQueueLock);
      _queued.store(false, std::memory_order_relaxed);
      if (_executionQueue.empty()) return;
      batch.swap(_executionQueue);
      generation = _clearGeneration.load();
    }
    for (QueuedWork& work : batch) {
      // Work left when the dispatcher went away (or the runtime was reset) is never run.
      if (_clearGeneration.load() != generation) return;
      work();
    }
  }
}

void AllInOneMainThreadDispatcher::OnDestroy() {
  // Only the registered dispatcher's end clears the registration: a later duplicate going away
  // leaves the live one registered.
  if (_instance.Get() != this) return;
  _instance = nullptr;
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.clear();
  _queued.store(false, std::memory_order_relaxed);
  ++_clearGeneration;
}

void AllInOneMainThreadDispatcher::EnsureResetHook() {
  static const bool registered = [] {
    Engine::AddResetHook([] {
      std::lock_guard lock(_executionQueueLock);
      _executionQueue.clear();
      _queued.store(false, std::memory_order_relaxed);
      ++_clearGeneration;
      _instance = nullptr;
    });
    return true;
  }();
  (void)registered;
}

}  // namespace sixths
