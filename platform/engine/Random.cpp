#include "platform/engine/Random.h"

namespace sixths {

namespace {
constexpr int FLOAT_MANTISSA_BITS = 24;
}  // namespace

void Random::InitState(std::uint32_t seed) {
  seed_ = seed;
  engine_.seed(seed);
}

float Random::value() {
  // The top 24 bits give every float of the form k / 2^24 with equal chance; 1 itself is excluded.
  const std::uint32_t bits = engine_() >> (32 - FLOAT_MANTISSA_BITS);
  return static_cast<float>(bits) / static_cast<float>(1u << FLOAT_MANTISSA_BITS);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  // Multiply-shift maps the 32 random bits onto the span without a slow division.
  const std::uint64_t scaled = (static_cast<std::uint64_t>(engine_()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace sixths
