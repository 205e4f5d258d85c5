// Makes sure Firebase can run, then tells the rest of the kit twice: on the SDK's thread (for work
// that talks only to Firebase, such as the remote configuration) and on the main thread (for
// components that touch the engine, such as the event logger and crash reporting). The dependency
// check repeats every 3 seconds until Firebase is available.
#pragma once

#include <atomic>
#include <memory>

#include "kit/core/SingletonMono.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ThreadSafeEvent.h"
#include "platform/sdk/DependencyStatus.h"

namespace sixths {

class FirebaseInitializer : public SingletonMono<FirebaseInitializer> {
 public:
  // Seconds between a failed dependency check and the next one.
  static constexpr float RETRY_DELAY = 3.f;
  // Frames the start-up routine lets pass before the first check.
  static constexpr int START_FRAMES = 2;

  // True once a check reported Firebase available; safe from any thread.
  [[nodiscard]] bool isFirebaseInitialized() const { return state_->_isFirebaseInitialized.load(); }
  // The status of the last check; before any, unavailable for an unspecified reason.
  [[nodiscard]] DependencyStatus dependencyStatus() const { return state_->dependencyStatus.load(); }

  // Raised once on the main thread, in the first frame whose routine sees the flag.
  Event<> onFirebaseInitialized;
  // Raised once on the thread that completed the successful check; handlers must not touch the engine.
  [[nodiscard]] ThreadSafeEvent<>& onFirebaseInitializedFirebaseThread() { return state_->onFirebaseThread; }

 protected:
  void Start() override;

 private:
  // Shared with the SDK's callbacks, which may still arrive after this component is gone.
  struct State {
    std::atomic<DependencyStatus> dependencyStatus{DependencyStatus::UnavailableOther};
    std::atomic<bool> _isFirebaseInitialized{false};
    // Retries asked for on the SDK's thread, started by the main-thread routine.
    std::atomic<int> retriesRequested{0};
    ThreadSafeEvent<> onFirebaseThread;
  };

  Routine Waitint();
  void _StartInit();
  static void OnCheckDone(State& state, DependencyStatus status);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace sixths
