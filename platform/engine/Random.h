// The engine-wide seeded random source (a 32-bit Mersenne twister): value in [0, 1) and ranges, the
// same sequence for the same seed on every run. The game's turn generator and the kit draw from it;
// --seed N sets it through InitState.
#pragma once

#include <cstdint>
#include <random>

namespace sixths {

class Random {
 public:
  // The seed Engine::Reset starts from, so that tests are repeatable without seeding.
  static constexpr std::uint32_t DEFAULT_SEED = 5489u;

  static void InitState(std::uint32_t seed);
  [[nodiscard]] static std::uint32_t seed() { return seed_; }
  // A float in [0, 1).
  [[nodiscard]] static float value();
  // An integer in [min, maxExclusive); min when the range is empty.
  [[nodiscard]] static int Range(int min, int maxExclusive);
  // A float in [min, max).
  [[nodiscard]] static float Range(float min, float max);
  // The raw generator, for code that needs its own distribution.
  [[nodiscard]] static std::mt19937& engine() { return engine_; }

 private:
  static inline std::uint32_t seed_ = DEFAULT_SEED;
  static inline std::mt19937 engine_{DEFAULT_SEED};
};

}  // namespace sixths
