#include "platform/engine/Behaviour.h"

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/World.h"

namespace sixths {

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Without an object there is nobody to tell; only the flag changes.
  if (gameObject() != nullptr) World::OnEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() != nullptr && gameObject()->activeInHierarchy() && !IsBeingDestroyed();
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (gameObject() == nullptr || IsBeingDestroyed() || !gameObject()->activeInHierarchy()) {
    Debug::LogError(fmt::format(
        "StartCoroutine: '{}' is inactive or being destroyed; a routine can only start on an active object",
        name()));
    return {};
  }
  return RoutineScheduler::Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& coroutine) { RoutineScheduler::Stop(coroutine); }

void Behaviour::StopAllCoroutines() {
  if (routineCount_ > 0) RoutineScheduler::StopOwner(GetInstanceID());
}

Coroutine Behaviour::Invoke(std::function<void()> fn, float delay) {
  if (!fn) {
    Debug::LogError("Invoke: the action is empty");
    return {};
  }
  return StartCoroutine(CallLater(std::move(fn), delay));
}

void Behaviour::RegisterMessage(std::string method, std::function<void(std::string_view)> handler) {
  for (auto& [name, existing] : messages_) {
    if (name == method) {
      existing = std::move(handler);
      return;
    }
  }
  messages_.emplace_back(std::move(method), std::move(handler));
}

}  // namespace sixths
