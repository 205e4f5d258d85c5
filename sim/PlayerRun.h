// One simulated player: its inputs and what it did, and the call that plays it through the real game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sixths::sim {

// The player model: settings section "simulation" (defaults here), overridable per variant.
struct PlayerModel {
  double sessionsPerDay = 3.0;        // mean sessions a day (Poisson, at least 0)
  double sessionMinutes = 8.0;        // mean session length in minutes (exponential, capped at 4x)
  double thinkSeconds = 2.0;          // mean think time between taps (lognormal-ish, at least 0.2 s)
  double skill = 0.7;                 // 0..1: share of taps that choose the best slot; the rest random
  double acceptConsent = 0.8;         // probability of accepting the consent panel (else refusing all)
  double takeContinue = 0.5;          // probability of taking the continue offer when shown
  double tapRateUs = 0.3;             // probability of accepting the rate popup when shown
  double leaveAfterAd = 0.05;         // probability the session ends right after a full-screen ad
  double churnPerDay = 0.15;          // probability of not coming back the next day
  double tunnelShare = 0.02;          // share of players behind a tunnel ("tun0")
  double offlineShare = 0.02;         // share of players without network
  struct DemandTier {
    double share = 1.0;               // share of players in this tier (tiers' shares sum to 1)
    double fill = 0.9;                // probability an ad request fills
    double latencySeconds = 1.5;      // mean load latency
    double revenuePerImpression = 0.01;  // mean revenue of one impression, in dollars
  };
  std::vector<DemandTier> demandTiers{DemandTier{}};
};

struct PlayerRunInput {
  std::uint64_t seedBase = 0;         // S of --seed
  int playerIndex = 0;                // 0..N-1; the player's seed is derived from (seedBase, playerIndex)
  int days = 7;
  std::string variant;                // variant name ("baseline" when no variants file)
  nlohmann::json remoteOverrides = nlohmann::json::object();  // remote-configuration key -> value
  PlayerModel model;
  std::filesystem::path dataDir;      // fresh, empty; the player's own data directory
  std::filesystem::path settingsFile; // the game's settings file (config/settings.json by default)
  bool stepEveryFrame = false;        // true: no idle skipping (for the equivalence test)
};

struct PlayerRecord {
  std::string variant;
  int player = 0;
  std::uint64_t seed = 0;
  std::string status = "ok";          // "ok" or "failed" (set by the orchestrator)
  int daysPlayed = 0;                 // days with at least one session before churning
  int sessions = 0;
  int levels = 0;                     // highest level reached
  long turns = 0;
  std::map<std::string, std::map<std::string, int>> impressions;  // format -> placement -> count
  double revenue = 0.0;
  int capsHit = 0;
  bool consentAsked = false, consentAds = false, consentAnalytics = false;
  std::string validUser = "unknown";  // "valid", "not_valid", "unknown"
  int continues = 0;
  bool reviewShown = false;
  std::vector<int> levelByDay;        // level reached at the end of each day (size = days)
  std::vector<int> impressionsByMinute;  // full-screen impressions by minute of session time, summed
};

nlohmann::json ToJson(const PlayerRecord& r);   // one JSON line; keys as the fields above
PlayerRecord PlayerRecordFromJson(const nlohmann::json& j);

// Plays one player through the real game and kit headless; never throws for a game fault (returns a
// record with status "failed" and logs why). Deterministic for equal inputs.
PlayerRecord RunPlayer(const PlayerRunInput& in);

}  // namespace sixths::sim
