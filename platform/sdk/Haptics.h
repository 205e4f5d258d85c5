// Where the game's vibration feedback goes: LightImpact and HeavyImpact forward to IHaptics::Current();
// with none installed (tests, headless runs that install nothing) they do nothing.
#pragma once

#include "platform/sdk/IHaptics.h"

namespace sixths {

class Haptics {
 public:
  static void LightImpact();
  static void HeavyImpact();
};

}  // namespace sixths
