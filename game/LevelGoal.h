// The score goal of a level: the base score grown by 1.2 per level, in single precision and truncated
// toward zero. MainController sets its `fullScore` from it at start-up and at every new game.
#pragma once

namespace sixths {

class LevelGoal {
 public:
  static constexpr float GROWTH = 1.2f;

  // baseScore × 1.2^(level − 1) with the power, the conversion and the product all in float. Goals
  // beyond the 32-bit range (from about level 94 with base 100) saturate at the largest integer
  // instead of wrapping to a negative goal that every score would reach.
  [[nodiscard]] static int For(int baseScore, int level);
};

}  // namespace sixths
