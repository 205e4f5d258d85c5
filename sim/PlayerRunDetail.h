// What a player's run tells besides its record: for the simulator's own figures and for tests that
// compare two runs of the same player.
#pragma once

#include <string>
#include <vector>

#include "sim/PlayerRun.h"

namespace sixths::sim {

struct PlayerRunDetail {
  // One line per impression the kit reported (session, format, placement, revenue, frame, time).
  std::vector<std::string> adLog;
  // Wall-clock seconds the run took, and frames stepped, skipped and run from the tween phase on
  // over all its sessions.
  double wallSeconds = 0.0;
  long long framesStepped = 0;
  long long framesSkipped = 0;
  long long framesRunFromTweenPhase = 0;
  // Why the run failed; empty when it did not.
  std::string failure;
};

// RunPlayer, filling `detail` when it is not null.
PlayerRecord RunPlayer(const PlayerRunInput& in, PlayerRunDetail* detail);

}  // namespace sixths::sim
