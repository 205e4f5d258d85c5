// The seed of one simulated player, from the run's seed and the player's index: the same player
// gets the same seed in every variant, on every worker and rank.
#pragma once

#include <cstdint>

namespace sixths::sim {

// Two rounds of the SplitMix64 finaliser over (seedBase, playerIndex): neighbouring indices and
// seeds give unrelated values.
[[nodiscard]] constexpr std::uint64_t PlayerSeed(std::uint64_t seedBase, int playerIndex) {
  auto mix = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  return mix(mix(seedBase) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(playerIndex)));
}

}  // namespace sixths::sim
