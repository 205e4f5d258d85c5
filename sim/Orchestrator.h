// Plays a run's players in worker processes. Each worker is a fork of this process that plays the
// players it is handed one after another (every variant of a player, each in a fresh data directory)
// and sends back their records as JSON lines over a pipe. A player's lines reach `onGroup` together,
// in variant order, once all its variants are done; a worker that dies has its unfinished player
// played once more by a new worker, then reported failed. A stop request (SIGINT, SIGTERM) ends the
// workers and keeps what has finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/PlayerRun.h"
#include "sim/RunPlan.h"

namespace sixths::sim {

using PlayerFunction = std::function<PlayerRecord(const PlayerRunInput&)>;

// One finished player: its lines (one per variant, each ending in '\n').
struct PlayerGroup {
  int player = 0;
  std::string lines;
  bool failed = false;   // some variant has status "failed"
  long playerDays = 0;   // days played, summed over the variants
};

struct WorkOrder {
  const RunPlan* plan = nullptr;
  std::filesystem::path workDir;   // the workers' logs, and their data directories unless scratchDir is set
  std::filesystem::path scratchDir;  // the players' data directories (memory-backed when the machine has one)
  int jobs = 1;
  int sliceIndex = 0;              // plays the players i with i % sliceCount == sliceIndex
  int sliceCount = 1;
  const std::vector<bool>* done = nullptr;  // players already finished (by index), or none
  bool stepEveryFrame = false;
};

struct WorkTotals {
  int players = 0;       // finished, including failed ones
  int failed = 0;
  long playerDays = 0;
  bool interrupted = false;
};

// Runs until every player of the slice is finished or a stop is requested. onGroup and onIdle run on
// this thread (onIdle at least every 200 ms, also while waiting for workers).
WorkTotals PlayPlayers(const WorkOrder& order, const PlayerFunction& play,
                       const std::function<void(const PlayerGroup&)>& onGroup, const std::function<void()>& onIdle);

// The records of a player reported failed without being played to the end (its worker died twice).
[[nodiscard]] std::string FailedGroupLines(const RunPlan& plan, int player);

// Turns SIGINT and SIGTERM into a stop request that PlayPlayers and the caller poll.
void InstallStopHandlers();
[[nodiscard]] bool StopRequested();
// For tests: asks for a stop as a signal would, or clears the request.
void RequestStop(bool stop);

}  // namespace sixths::sim
