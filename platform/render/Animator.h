// Short named animations of its object's transform, fired by trigger, as the scene's animators are:
// the scene gives each trigger a clip (a scale punch or a rotation shake) and SetTrigger plays it from
// the start. Clips add to the transform rather than set it, so they mix with tweens on the same
// object; an unknown trigger does nothing. Slots fire "onClick", ButtonShake fires "shake".
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace sixths {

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
  // The triggers fired most recently, known or not, oldest first (at most FIRED_HISTORY of them, so
  // a long session does not grow the list by one entry per tap): what tests and session logs read.
  [[nodiscard]] const std::vector<std::string>& firedTriggers() const { return fired_; }
  // How many triggers were fired in all.
  [[nodiscard]] std::size_t firedCount() const { return firedCount_; }
  static constexpr std::size_t FIRED_HISTORY = 16;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Apply(float t);
  void Remove();

  std::vector<std::pair<std::string, Clip>> clips_;
  std::vector<std::string> fired_;
  std::size_t firedCount_ = 0;
  Clip current_{};
  bool playing_ = false;
  float elapsed_ = 0.f;
  float appliedScale_ = 0.f;
  float appliedRotation_ = 0.f;
};

}  // namespace sixths
