#include "kit/core/Coroutines.h"

#include "kit/core/HelperMono.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {

const TypeRegistration<HelperMono, SingletonMono<HelperMono>> helperRegistration{"HelperMono"};

// Used when the helper singleton reads as none (its previous object died in this frame).
constexpr const char* FALLBACK_HELPER_NAME = "MonoHelper";

}  // namespace

HelperMono* Coroutines::EnsureHelper() {
  if (HelperMono* helper = HelperMono::instance()) return helper;
  GameObject* object = GameObject::Create(FALLBACK_HELPER_NAME);
  return object->AddComponent<HelperMono>();
}

Coroutine Coroutines::ActionDelayed(std::function<void()> action, float delay) {
  if (!action) {
    Debug::LogError("Coroutines.ActionDelayed: the action is empty");
    return {};
  }
  return EnsureHelper()->StartCoroutine(ActionLater(std::move(action), delay));
}

Coroutine Coroutines::StartCoroutine(Routine routine) { return EnsureHelper()->StartCoroutine(std::move(routine)); }

void Coroutines::StopCoroutine(const Coroutine& routine) { EnsureHelper()->StopCoroutine(routine); }

GameObject* Coroutines::Helper() { return EnsureHelper()->gameObject(); }

Coroutines::CoroutineExtended::CoroutineExtended(std::function<Routine()> routine, bool isRun)
    : state_(std::make_shared<State>()) {
  state_->_enumerator = std::move(routine);
  if (isRun) Start();
}

// Tests the flag again because it is raised here and not in Start: a second wrapper that begins
// during a run ends without touching the routine.
Routine Coroutines::CoroutineExtended::Wrapper(std::shared_ptr<State> state) {
  if (state->_isRunning) co_return;
  state->_isRunning = true;
  if (state->_enumerator) co_await state->_enumerator();
  state->_isRunning = false;
}

void Coroutines::CoroutineExtended::Start() {
  if (state_->_isRunning) {
    Debug::Log("Coroutine is running now! Can't start!");
    return;
  }
  state_->wrapper = Coroutines::StartCoroutine(Wrapper(state_));
}

void Coroutines::CoroutineExtended::Stop() {
  if (!state_->_isRunning) {
    Debug::Log("Coroutine is not running! Can't stop!");
    return;
  }
  // The wrapped routine runs inside the wrapper, so stopping the wrapper ends both.
  Coroutines::StopCoroutine(state_->wrapper);
  // A stopped wrapper never reaches its own reset, so without this line every later Start would be
  // refused.
  state_->_isRunning = false;
  Debug::Log("Coroutine stopped!");
}

}  // namespace sixths
