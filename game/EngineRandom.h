// The turn generator's randomness taken from the engine's seeded Random, so that `--seed N` makes a
// whole game repeatable. MainController uses one unless a test hands it another source.
#pragma once

#include "game/IRandomSource.h"

namespace sixths {

class EngineRandom final : public IRandomSource {
 public:
  [[nodiscard]] float Value() override;
  [[nodiscard]] int Range(int minInclusive, int maxExclusive) override;

  // One shared instance: it holds no state of its own.
  [[nodiscard]] static EngineRandom& Shared();
};

}  // namespace sixths
