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
Ref<AllInOneMainThreadDispatcher> AllInOneMainThreadDispatcher::_instance;

void AllInOneMainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.push_back([action = std::move(action)] {
    GuardEntry("AllInOneMainThreadDispatcher.Enqueue", action);
  });
}

void AllInOneMainThreadDispatcher::Enqueue(Routine routine) {
  // The routine is started later on the main thread; std::function needs a copyable target.
  auto pending = std::make_shared<Routine>(std::move(routine));
  Ref<AllInOneMainThreadDispatcher> self(this);
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.push_back([self, pending] {
    if (AllInOneMainThreadDispatcher* dispatcher = self.Get()) (void)dispatcher->StartCoroutine(std::move(*pending));
  });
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

void AllInOneMainThreadDispatcher::Update() {
  std::lock_guard lock(_executionQueueLock);
  while (!_executionQueue.empty()) {
    QueuedWork work = std::move(_executionQueue.front());
    _executionQueue.pop_front();
    work();
  }
}

void AllInOneMainThreadDispatcher::OnDestroy() {
  // Only the registered dispatcher's end clears the registration: a later duplicate going away
  // leaves the live one registered.
  if (_instance.Get() != this) return;
  _instance = nullptr;
  std::lock_guard lock(_executionQueueLock);
  _executionQueue.clear();
}

void AllInOneMainThreadDispatcher::EnsureResetHook() {
  static const bool registered = [] {
    Engine::AddResetHook([] {
      std::lock_guard lock(_executionQueueLock);
      _executionQueue.clear();
      _instance = nullptr;
    });
    return true;
  }();
  (void)registered;
}

}  // namespace sixths
