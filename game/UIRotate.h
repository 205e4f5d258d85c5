// A decoration that spins slowly: every frame its transform turns by frame time × speed degrees
// about the axis facing the player (the default −20 makes one clockwise turn in 18 s).
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace sixths {

class UIRotate : public Behaviour {
 public:
  static constexpr float DEFAULT_SPEED = -20.f;

  // Its own transform, looked up when it wakes.
  Ref<Transform> rect;
  float speed = DEFAULT_SPEED;

  UIRotate() = default;
  UIRotate(const UIRotate&) = default;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace sixths
