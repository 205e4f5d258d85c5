/*
 * Passes each draw straight to the engine's static Random; Shared() builds its one instance on the
 * first call.
 */
#include "game/EngineRandom.h"

#include "platform/engine/Random.h"

namespace sixths {

float EngineRandom::Value() { return Random::value(); }

int EngineRandom::Range(int minInclusive, int maxExclusive) { return Random::Range(minInclusive, maxExclusive); }

EngineRandom& EngineRandom::Shared() {
  static EngineRandom random;
  return random;
}

}  // namespace sixths
