/*
 * A main-thread routine starts the dependency check, then looks once per frame at atomics that the
 * SDK's callback writes. A failure adds a retry, which the loop turns into a delayed new check; a
 * success ends the loop and raises the main-thread event.
 */
#include "kit/analytics/FirebaseInitializer.h"

#include "kit/core/Coroutines.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/sdk/IFirebaseApp.h"

namespace sixths {

namespace {
const TypeRegistration<FirebaseInitializer, SingletonMono<FirebaseInitializer>> registration{"FirebaseInitializer"};
}  // namespace

void FirebaseInitializer::Start() { StartCoroutine(Waitint()); }

Routine FirebaseInitializer::Waitint() {
  for (int i = 0; i < START_FRAMES; ++i) co_await NextFrame{};
  _StartInit();
  while (!state_->_isFirebaseInitialized.load()) {
    // A failed check asks for a retry from the SDK's thread; the delay runs here, on the main thread.
    for (int pending = state_->retriesRequested.exchange(0); pending > 0; --pending) {
      Coroutines::ActionDelayed(
          [self = Ref<FirebaseInitializer>(this)] {
            // The delay can outlast the component; the Ref then gives null and no new check
            // starts.
            if (FirebaseInitializer* live = self.Get()) live->_StartInit();
          },
          RETRY_DELAY);
    }
    co_await NextFrame{};
  }
  onFirebaseInitialized.Invoke();
}

void FirebaseInitializer::_StartInit() {
  // Only a weak reference goes to the SDK, so a callback arriving after destruction finds nothing
  // to lock and does nothing.
  std::weak_ptr<State> weak = state_;
  IFirebaseApp::Current()->CheckAndFixDependenciesAsync([weak](DependencyStatus status) {
    if (const auto state = weak.lock()) OnCheckDone(*state, status);
  });
}

void FirebaseInitializer::OnCheckDone(State& state, DependencyStatus status) {
  state.dependencyStatus = status;
  if (status != DependencyStatus::Available) {
    Debug::LogError("Could not resolve all Firebase dependencies: " + std::string(DependencyStatusName(status)));
    Debug::Log("Retry in 3 seconds...");
    ++state.retriesRequested;
    return;
  }
  // Set before the event, so a handler that asks isFirebaseInitialized() already gets true.
  state._isFirebaseInitialized = true;
  state.onFirebaseThread.Invoke();
}

}  // namespace sixths
