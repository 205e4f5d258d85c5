#include "game/LevelGoal.h"

#include <cmath>
#include <limits>

namespace sixths {

int LevelGoal::For(int baseScore, int level) {
  const float power = std::pow(GROWTH, static_cast<float>(level - 1));
  const float goal = static_cast<float>(baseScore) * power;
  // 2^31 is exactly representable as a float; anything at or above it does not fit an int.
  constexpr float LIMIT = 2147483648.0f;
  if (!(goal < LIMIT)) return std::numeric_limits<int>::max();
  if (goal <= -LIMIT) return std::numeric_limits<int>::min();
  return static_cast<int>(goal);
}

}  // namespace sixths
