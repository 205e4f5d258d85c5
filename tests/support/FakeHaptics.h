// Haptics that only count: for tests of what the game's feedback asks for.
#pragma once

#include "platform/sdk/IHaptics.h"

namespace sixths::test {

class FakeHaptics final : public IHaptics {
 public:
  void LightImpact() override { ++light; }
  void HeavyImpact() override { ++heavy; }

  int light = 0;
  int heavy = 0;
};

}  // namespace sixths::test
