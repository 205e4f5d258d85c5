// Short named animations of its object's transform, fired by trigger, as the scene's animators are:
// the scene gives each trigger a clip (a scale punch or a rotation shake) and SetTrigger plays it from
// the start. Clips add to the transform rather than set it, so they mix with tweens on the same
// object; an unknown trigger does nothing. Slots fire "onClick", ButtonShake fires "shake".
// Named flags hold a state instead: a flag given a fade moves the object's canvas group towards
// opaque while it is set and towards transparent while it is clear (the toast's "show").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class CanvasGroup;

class Animator : public Behaviour {
 public:
  struct Clip {
    enum class Kind { Punch, Shake };
    Kind kind = Kind::Punch;
    // Punch: extra scale at the peak; Shake: degrees at the start, fading out.
    float amount = 0.f;
    float duration = 0.f;
    // Shake: swings back and forth this many times.
    float cycles = 1.f;
  };
  [[nodiscard]] static Clip Punch(float extraScale, float duration);
  [[nodiscard]] static Clip Shake(float degrees, float duration, float cycles);

  Animator() = default;
  Animator(const Animator&) = default;

  void SetClip(std::string trigger, Clip clip);
  void SetTrigger(const std::string& trigger);
  [[nodiscard]] bool IsPlaying() const { return playing_; }

  // A flag never set reads as clear.
  void SetBool(const std::string& flag, bool value);
  [[nodiscard]] bool GetBool(const std::string& flag) const;
  // While `flag` is set the canvas group on this object fades to opaque over `seconds`, while it is
  // clear back to transparent. The group starts at whatever alpha it has.
  void SetFlagFade(std::string flag, float seconds);
  // The triggers fired most recently, known or not, oldest first (at most FIRED_HISTORY of them, so
  // a long session does not grow the list by one entry per tap): what tests and session logs read.
  [[nodiscard]] const std::vector<std::string>& firedTriggers() const { return fired_; }
  // How many triggers were fired in all.
  [[nodiscard]] std::size_t firedCount() const { return firedCount_; }
  static constexpr std::size_t FIRED_HISTORY = 16;

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDisable() override;

 private:
  void Apply(float t);
  // While a clip plays, it runs in skipped frames too (Engine::AddSkippedFrameHook), so the frames
  // between its start and end need not be stepped and it adds to the transform exactly as stepping.
  void RunInSkippedFrames(bool run);
  void StepClip();
  void Remove();

  void StepFlagFade();

  std::vector<std::pair<std::string, Clip>> clips_;
  std::vector<std::pair<std::string, bool>> flags_;
  std::string fadeFlag_;
  float fadeSeconds_ = 0.f;
  std::vector<std::string> fired_;
  std::size_t firedCount_ = 0;
  Clip current_{};
  bool playing_ = false;
  float elapsed_ = 0.f;
  float appliedScale_ = 0.f;
  float appliedRotation_ = 0.f;
  // The engine's hook for this animator; a copy of the animator starts without one.
  struct HookId {
    std::uint64_t id = 0;
    HookId() = default;
    HookId(const HookId&) {}
    HookId& operator=(const HookId&) { return *this; }
  };
  HookId skippedFrameHook_;
  // The object's canvas group, held once found so that the fade's answer in every NextDue looks
  // nothing up; a copy finds its own object's.
  struct HeldGroup {
    Ref<CanvasGroup> group;
    HeldGroup() = default;
    HeldGroup(const HeldGroup&) {}
    HeldGroup& operator=(const HeldGroup&) { return *this; }
  };
  mutable HeldGroup heldGroup_;
  [[nodiscard]] CanvasGroup* Group() const;
};

}  // namespace sixths
