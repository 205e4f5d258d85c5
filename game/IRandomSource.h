// The one source of randomness of the game: the turn generator draws every roll and position from it.
// The application hands in the engine's seeded generator; tests hand in a source that plays back
// exact values.
#pragma once

namespace sixths {

class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // A uniform float between 0 and 1, both included.
  [[nodiscard]] virtual float Value() = 0;
  // A uniform integer from minInclusive up to but excluding maxExclusive.
  [[nodiscard]] virtual int Range(int minInclusive, int maxExclusive) = 0;
};

}  // namespace sixths
