#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths {

Animator::Clip Animator::Punch(float extraScale, float duration) {
  return Clip{Clip::Kind::Punch, extraScale, duration, 1.f};
}

Animator::Clip Animator::Shake(float degrees, float duration, float cycles) {
  return Clip{Clip::Kind::Shake, degrees, duration, cycles};
}

void Animator::SetClip(std::string trigger, Clip clip) {
  for (auto& [name, existing] : clips_) {
    if (name == trigger) {
      existing = clip;
      return;
    }
  }
  clips_.emplace_back(std::move(trigger), clip);
}

void Animator::SetTrigger(const std::string& trigger) {
  // Recorded before the lookup, so a trigger without a clip is logged and counted too.
  if (fired_.size() == FIRED_HISTORY) fired_.erase(fired_.begin());
  fired_.push_back(trigger);
  ++firedCount_;
  for (const auto& [name, clip] : clips_) {
    if (name != trigger) continue;
    // Takes off what the interrupted clip had added; resetting the time alone would leave its
    // offset behind.
    Remove();
    current_ = clip;
    elapsed_ = 0.f;
    // A clip without a positive duration stops the current one and plays nothing.
    playing_ = clip.duration > 0.f;
    return;
  }
}

void Animator::SetBool(const std::string& flag, bool value) {
  for (auto& [name, set] : flags_) {
    if (name == flag) {
      set = value;
      return;
    }
  }
  flags_.emplace_back(flag, value);
}

bool Animator::GetBool(const std::string& flag) const {
  for (const auto& [name, set] : flags_) {
    if (name == flag) return set;
  }
  return false;
}

void Animator::SetFlagFade(std::string flag, float seconds) {
  fadeFlag_ = std::move(flag);
  fadeSeconds_ = seconds;
}

CanvasGroup* Animator::Group() const {
  if (CanvasGroup* held = heldGroup_.group.Get()) return held;
  CanvasGroup* group = gameObject()->GetComponent<CanvasGroup>();
  heldGroup_.group = group;
  return group;
}

void Animator::StepFlagFade() {
  if (fadeFlag_.empty()) return;
  CanvasGroup* group = Group();
  if (group == nullptr) return;
  const float target = GetBool(fadeFlag_) ? 1.f : 0.f;
  const float alpha = group->alpha();
  if (alpha == target) return;
  const float step = fadeSeconds_ > 0.f ? Time::deltaTime() / fadeSeconds_ : 1.f;
  group->SetAlpha(alpha < target ? std::min(target, alpha + step) : std::max(target, alpha - step));
}

FrameDue Animator::UpdateDue() const {
  // A clip that runs in skipped frames needs none stepped; its first Update is in a stepped one.
  if (playing_ && skippedFrameHook_.id == 0) return FrameDue::Now();
  if (fadeFlag_.empty()) return FrameDue::Never();
  const CanvasGroup* group = Group();
  if (group == nullptr) return FrameDue::Never();
  return group->alpha() != (GetBool(fadeFlag_) ? 1.f : 0.f) ? FrameDue::Now() : FrameDue::Never();
}

void Animator::Update() {
  StepFlagFade();
  StepClip();
  // Only once Update runs: it runs for an active, enabled and started animator.
  if (playing_) RunInSkippedFrames(true);
}

void Animator::StepClip() {
  if (!playing_) {
    RunInSkippedFrames(false);
    return;
  }
  elapsed_ += Time::deltaTime();
  if (elapsed_ >= current_.duration) {
    Remove();
    playing_ = false;
    RunInSkippedFrames(false);
    return;
  }
  Apply(elapsed_ / current_.duration);
}

void Animator::RunInSkippedFrames(bool run) {
  if (run == (skippedFrameHook_.id != 0)) return;
  if (run) {
    // The clip alone: a flag fade is stepped in frames of its own.
    skippedFrameHook_.id = Engine::AddSkippedFrameHook([this] { StepClip(); });
  } else {
    Engine::RemoveSkippedFrameHook(std::exchange(skippedFrameHook_.id, 0));
  }
}

void Animator::OnDisable() {
  Remove();
  playing_ = false;
  RunInSkippedFrames(false);
}

void Animator::Apply(float t) {
  Transform* target = transform();
  if (current_.kind == Clip::Kind::Punch) {
    // Half a sine wave: an amount of 0.2 adds 0 at the start, 0.2 at t = 0.5 and 0 again at the
    // end.
    const float add = current_.amount * std::sin(std::numbers::pi_v<float> * t);
    const Vector3 s = target->localScale();
    // Only the difference from the last frame is written, so scale changes made by others in
    // between survive. With 0.1 applied and 0.15 wanted, 0.05 is added.
    const float delta = add - appliedScale_;
    target->SetLocalScale(Vector3(s.x + delta, s.y + delta, s.z));
    appliedScale_ = add;
  } else {
    // The swing shrinks linearly with time: 10 degrees over 2 cycles reaches 8.75 at t = 0.125.
    const float add = current_.amount * (1.f - t) * std::sin(2.f * std::numbers::pi_v<float> * current_.cycles * t);
    target->SetLocalRotation(target->localRotation() + add - appliedRotation_);
    appliedRotation_ = add;
  }
}

void Animator::Remove() {
  Transform* target = transform();
  if (appliedScale_ != 0.f) {
    const Vector3 s = target->localScale();
    target->SetLocalScale(Vector3(s.x - appliedScale_, s.y - appliedScale_, s.z));
  }
  if (appliedRotation_ != 0.f) target->SetLocalRotation(target->localRotation() - appliedRotation_);
  appliedScale_ = 0.f;
  appliedRotation_ = 0.f;
}

}  // namespace sixths
