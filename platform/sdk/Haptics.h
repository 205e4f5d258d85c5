// Where the game's vibration feedback goes: LightImpact and HeavyImpact forward to the installed
// haptics; with none installed (tests, headless runs that install nothing) they do nothing.
#pragma once

#include "platform/sdk/IHaptics.h"

namespace sixths {

class Haptics {
 public:
  static void LightImpact();
  static void HeavyImpact();
  // The haptics must outlive their installation; nullptr uninstalls.
  static void Install(IHaptics* haptics);
  [[nodiscard]] static IHaptics* Installed();
};

}  // namespace sixths
