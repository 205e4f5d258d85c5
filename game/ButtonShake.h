// A button that draws the eye: while enabled it waits inTimeSeconds, then fires its animator's
// "shake" trigger every repeatRateSeconds. Each enabling starts a new routine (as the engine's
// routines outlive a disabled component, enabling twice without deactivating runs two); the
// routine ends when the object is deactivated. A scene component of the overlay screens.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"

namespace sixths {

class ButtonShake : public Behaviour {
 public:
  static constexpr const char* SHAKE_TRIGGER = "shake";

  Ref<Animator> anim;
  bool shakeOnStart = true;
  float repeatRateSeconds = 1.f;
  float inTimeSeconds = 0.f;

  ButtonShake() = default;
  ButtonShake(const ButtonShake&) = default;

  void DoShake();
  Routine IEShake();

 protected:
  void OnEnable() override;
};

}  // namespace sixths
