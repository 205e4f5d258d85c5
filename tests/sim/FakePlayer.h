// A stand-in for the game in the simulator's tests: draws from the player's seed alone, so every
// variant plays the same player, and shows one interstitial per "inter_delay" seconds of session time.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "sim/PlayerRun.h"
#include "sim/PlayerSeed.h"

namespace sixths::sim {

// It also checks that its data directory is fresh and leaves a file in it.
inline PlayerRecord FakePlayer(const PlayerRunInput& in) {
  if (!std::filesystem::is_directory(in.dataDir) || !std::filesystem::is_empty(in.dataDir)) {
    throw std::runtime_error("the data directory is not fresh: " + in.dataDir.string());
  }
  std::ofstream(in.dataDir / "prefs.db") << "x";
  std::mt19937_64 rng(PlayerSeed(in.seedBase, in.playerIndex));
  const double interDelay = in.remoteOverrides.value("inter_delay", 60.0);
  PlayerRecord r;
  r.variant = in.variant;
  r.player = in.playerIndex;
  r.seed = PlayerSeed(in.seedBase, in.playerIndex);
  r.daysPlayed = 1 + static_cast<int>(rng() % static_cast<unsigned>(in.days));
  r.sessions = r.daysPlayed * 3;
  const int seconds = r.sessions * static_cast<int>(120 + rng() % 600);
  const int interstitials = static_cast<int>(seconds / interDelay);
  r.impressions["interstitial"]["level_change"] = interstitials;
  r.impressions["banner"]["bottom"] = seconds / 30;
  r.revenue = interstitials * 0.0123 + static_cast<double>(rng() % 1000) * 1e-5;
  r.levels = 1 + static_cast<int>(rng() % 12);
  r.turns = r.levels * 40L;
  r.consentAsked = true;
  r.consentAds = rng() % 10 < 8;
  for (int d = 0; d < in.days; ++d) r.levelByDay.push_back(std::min(r.levels, 1 + d * 2));
  r.impressionsByMinute.assign(8, 0);
  r.impressionsByMinute[static_cast<std::size_t>(rng() % 8)] = interstitials;
  return r;
}

}  // namespace sixths::sim
