/*
 * Builds tween records and hands them to TweenManager, which keeps and runs them. Each record gets
 * an apply callback that writes the value for an eased progress and, where the start is read late,
 * a capture callback that stores it first. A Tween handle holds only an id, so each chained setter
 * looks its record up again and does nothing once the tween has ended. Factories given missing
 * input log an error and return an empty handle, on which the same setters have no effect.
 */
#include "platform/engine/Tween.h"

#include <memory>

#include "platform/engine/Debug.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SmallObjectPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenManager.h"

namespace sixths {

namespace {

using Data = TweenManager::Data;

// The record is made where it will stay: its callbacks are written once, never moved.
std::unique_ptr<Data> Base(const Object* target, float duration) {
  auto data = std::make_unique<Data>();
  if (target != nullptr) {
    // Kept as an id, so the manager can ask whether the target is alive without holding a pointer
    // to it. hasTarget tells a tween without a target from one whose target is gone.
    data->target = target->GetInstanceID();
    data->hasTarget = true;
  }
  // Negative and NaN durations become 0, which finishes the tween on its first step after the
  // delay.
  data->duration = duration > 0.f ? duration : 0.f;
  return data;
}

// A tween of one transform value between a start read at the tween's start and a fixed end.
template <typename V, typename Get, typename Set>
Tween TransformTween(Transform* target, V to, float duration, Get get, Set set) {
  if (target == nullptr) {
    Debug::LogError("Tween: the target transform is missing; nothing to animate");
    return {};
  }
  auto data = Base(target, duration);
  // One record owned by the tween; the callbacks hold only its address, small enough to be stored
  // inside the std::functions without a heap block of their own.
  struct Values {
    // Resolved again on every call; when it yields null, the callback does nothing.
    Ref<Transform> ref;
    V from{};
    V to{};
  };
  auto values = std::allocate_shared<Values>(SmallObjectPool::Allocator<Values>{},
                                             Values{Ref<Transform>(target), V{}, to});
  // Taken before the move below empties values. The address stays valid as long as the record's
  // state holds the block, so state must not be replaced while the callbacks can still run.
  Values* shared = values.get();
  data->state = std::move(values);
  data->capture = [shared, get] {
    if (Transform* t = shared->ref.Get()) shared->from = get(*t);
  };
  data->apply = [shared, set](float eased) {
    // From 2 to 10, an eased value of 0.25 gives 4. Eased values are not clamped here, so a curve
    // that reaches 1.5 overshoots to 14.
    if (Transform* t = shared->ref.Get()) set(*t, shared->from + (shared->to - shared->from) * eased);
  };
  return TweenManager::Add(std::move(data));
}

// The caller fixes the start value, so there is no capture step and a delay does not change where
// the tween begins.
template <typename V>
Tween ValueTween(V from, V to, float duration, std::function<void(V)> setter, const Object* owner) {
  if (!setter) {
    Debug::LogError("Tween::Value: the setter is empty; nothing to animate");
    return {};
  }
  auto data = Base(owner, duration);
  data->apply = [from, to, setter = std::move(setter)](float eased) { setter(from + (to - from) * eased); };
  return TweenManager::Add(std::move(data));
}

}  // namespace

// Start and end are world positions converted on each step, so the path does not follow a parent
// that moves meanwhile; MoveLocal does.
Tween Tween::Move(Transform* target, Vector3 to, float duration) {
  return TransformTween(target, to, duration, [](const Transform& t) { return t.position(); },
                        [](Transform& t, Vector3 v) { t.SetPosition(v); });
}

Tween Tween::MoveLocal(Transform* target, Vector3 to, float duration) {
  return TransformTween(target, to, duration, [](const Transform& t) { return t.localPosition(); },
                        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); });
}

Tween Tween::Scale(Transform* target, Vector3 to, float duration) {
  return TransformTween(target, to, duration, [](const Transform& t) { return t.localScale(); },
                        [](Transform& t, Vector3 v) { t.SetLocalScale(v); });
}

Tween Tween::Scale(Transform* target, float to, float duration) { return Scale(target, Vector3{to, to, to}, duration); }

// Interpolates the plain difference in degrees and does not look for the shorter way: from 350 to
// 10 it turns back through 340 degrees.
Tween Tween::Rotate(Transform* target, float toDegrees, float duration) {
  return TransformTween(target, toDegrees, duration, [](const Transform& t) { return t.rotation(); },
                        [](Transform& t, float v) { t.SetRotation(v); });
}

Tween Tween::RotateLocal(Transform* target, float toDegrees, float duration) {
  return TransformTween(target, toDegrees, duration, [](const Transform& t) { return t.localRotation(); },
                        [](Transform& t, float v) { t.SetLocalRotation(v); });
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter, const Object* owner) {
  return ValueTween(from, to, duration, std::move(setter), owner);
}

Tween Tween::Value(Color from, Color to, float duration, std::function<void(Color)> setter, const Object* owner) {
  if (!setter) {
    Debug::LogError("Tween::Value: the setter is empty; nothing to animate");
    return {};
  }
  auto data = Base(owner, duration);
  // Blends through Color::Lerp instead of the arithmetic ValueTween uses, hence the separate body.
  data->apply = [from, to, setter = std::move(setter)](float eased) { setter(Color::Lerp(from, to, eased)); };
  return TweenManager::Add(std::move(data));
}

Tween Tween::Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter, const Object* owner) {
  return ValueTween(from, to, duration, std::move(setter), owner);
}

Tween Tween::Fade(const Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                  float duration) {
  if (target == nullptr || !getter || !setter) {
    Debug::LogError("Tween::Fade: the target, getter or setter is missing; nothing to animate");
    return {};
  }
  auto data = Base(target, duration);
  // Shared by both callbacks: capture writes the start value and apply reads it on each step.
  auto from = std::make_shared<float>(0.f);
  data->capture = [from, getter = std::move(getter)] { *from = getter(); };
  // Neither callback checks the target itself. They rely on the manager testing the target's id
  // before it runs them.
  data->apply = [from, to, setter = std::move(setter)](float eased) { setter(*from + (to - *from) * eased); };
  return TweenManager::Add(std::move(data));
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* data = TweenManager::Find(id_)) {
    data->ease = ease;
    // A curve takes precedence over the named ease when the tween steps, so it has to go for the
    // new ease to show.
    data->curve = nullptr;
  }
  return *this;
}

Tween& Tween::SetEase(std::function<float(float)> curve) {
  // Leaves the named ease in place; passing an empty function falls back to it.
  if (auto* data = TweenManager::Find(id_)) data->curve = std::move(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Progress is measured as elapsed time less the delay, so changing the delay of a running tween
  // shifts its progress.
  if (auto* data = TweenManager::Find(id_)) data->delay = seconds > 0.f ? seconds : 0.f;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // Only one callback is kept; a second call replaces the first.
  if (auto* data = TweenManager::Find(id_)) data->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  // Elapsed time is a running sum, so a switch midway affects only the steps that follow.
  if (auto* data = TweenManager::Find(id_)) data->unscaled = unscaled;
  return *this;
}

void Tween::Kill(bool complete) { TweenManager::Kill(id_, complete); }

// Already false inside the tween's own completion callback, because the record is marked dead
// before that runs.
bool Tween::IsActive() const { return TweenManager::Find(id_) != nullptr; }

int Tween::KillTweensOf(const Object* target, bool complete) {
  return target ? TweenManager::KillTarget(target->GetInstanceID(), complete) : 0;
}

std::size_t Tween::ActiveCount() { return TweenManager::ActiveCount(); }

}  // namespace sixths
