/*
 * Enabling launches an endless coroutine that calls DoShake between waits; without an animator the
 * loop keeps running and triggers nothing.
 */
#include "game/ButtonShake.h"

namespace sixths {

void ButtonShake::OnEnable() {
  if (shakeOnStart) StartCoroutine(IEShake());
}

void ButtonShake::DoShake() {
  if (Animator* animator = anim.Get()) animator->SetTrigger(SHAKE_TRIGGER);
}

Routine ButtonShake::IEShake() {
  co_await WaitForSeconds{inTimeSeconds};
  for (;;) {
    DoShake();
    co_await WaitForSeconds{repeatRateSeconds};
  }
}

}  // namespace sixths
