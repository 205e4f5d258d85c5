// Tweens: animate a transform's position, scale or rotation, a float, colour or vector through a
// setter, or an alpha through a getter/setter pair, over a duration with an easing curve. Each
// factory returns a Tween handle whose setters chain:
//
//   Tween::Move(piece->transform(), target, 0.2f).SetEase(Ease::OutCubic).OnComplete([] { ... });
//
// The start value is read when the tween starts (after its delay). A tween with a target is dropped,
// without its completion, once the target is destroyed. Tweens advance in the frame loop's tween
// phase from the frame after they are made, on game time unless SetUnscaled.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/Color.h"
#include "platform/engine/Ease.h"
#include "platform/engine/Vector3.h"

namespace sixths {

class Object;
class Transform;

class Tween {
 public:
  // The easing a tween has until SetEase.
  static constexpr Ease DEFAULT_EASE = Ease::OutQuad;

  Tween() = default;

  // World position, local position, local scale (vector or uniform), world or local rotation (degrees
  // about the axis facing the player; not wrapped, so +360 turns once).
  static Tween Move(Transform* target, Vector3 to, float duration);
  static Tween MoveLocal(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, float to, float duration);
  static Tween Rotate(Transform* target, float toDegrees, float duration);
  static Tween RotateLocal(Transform* target, float toDegrees, float duration);
  // From `from` to `to` through `setter`. With an owner, the tween dies with it.
  static Tween Value(float from, float to, float duration, std::function<void(float)> setter,
                     const Object* owner = nullptr);
  static Tween Value(Color from, Color to, float duration, std::function<void(Color)> setter,
                     const Object* owner = nullptr);
  static Tween Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter,
                     const Object* owner = nullptr);
  // An alpha (or any float) of `target` from its current value, read by `getter` at the start, to `to`.
  static Tween Fade(const Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);

  Tween& SetEase(Ease ease);
  // Any curve from progress [0, 1] to eased progress.
  Tween& SetEase(std::function<float(float)> curve);
  Tween& SetDelay(float seconds);
  Tween& OnComplete(std::function<void()> callback);
  // Runs on unscaled time, unaffected by Time::SetTimeScale.
  Tween& SetUnscaled(bool unscaled = true);

  // Ends the tween; with complete, it first jumps to its end value and runs its completion.
  void Kill(bool complete = false);
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] std::uint64_t id() const { return id_; }

  // Ends every tween whose target (or owner) is `target`; returns how many.
  static int KillTweensOf(const Object* target, bool complete = false);
  [[nodiscard]] static std::size_t ActiveCount();

 private:
  friend class TweenManager;
  explicit Tween(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

}  // namespace sixths
