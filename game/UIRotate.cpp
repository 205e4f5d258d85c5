/*
 * Turns its transform by elapsed time, so the frame rate leaves the speed unchanged.
 */
#include "game/UIRotate.h"

#include "platform/engine/Time.h"

namespace sixths {

void UIRotate::Awake() { rect = transform(); }

void UIRotate::Update() {
  if (Transform* t = rect.Get()) t->Rotate(Time::deltaTime() * speed);
}

}  // namespace sixths
