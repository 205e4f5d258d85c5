// Sums of stored game numbers (level, score) that stop at the ends of int instead of wrapping: a
// stored value may already sit at the top of its range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sixths {

[[nodiscard]] constexpr int SaturatingAdd(int a, int b) {
  const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace sixths
