// The appearance of a piece, a plus-one marker or a count text: created at zero scale, it grows to
// its full size once it starts. Part of the templates (scene material); the game only sets the
// starting scale to zero and leaves the rest to this component.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ease.h"
#include "platform/engine/Vector3.h"

namespace sixths {

class AppearAnimation : public Behaviour {
 public:
  static constexpr float DEFAULT_DURATION = 0.25f;

  Vector3 fullScale = Vector3::one();
  float duration = DEFAULT_DURATION;
  Ease ease = Ease::OutBack;

  AppearAnimation() = default;
  AppearAnimation(const AppearAnimation&) = default;

 protected:
  void Start() override;
};

}  // namespace sixths
