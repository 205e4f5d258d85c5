#include "game/AppearAnimation.h"

#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"

namespace sixths {

void AppearAnimation::Start() {
  // Only an object that was made small grows: a restored piece starts at full size and stays.
  if (transform()->localScale() == fullScale) return;
  Tween::Scale(transform(), fullScale, duration).SetEase(ease);
}

}  // namespace sixths
