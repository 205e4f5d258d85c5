// `sixths simulate`: reads the command line, plays the players in worker processes (on every MPI rank
// when started by mpirun, rank 0 gathering), then writes the summary and the report. main() passes
// the real RunPlayer; tests pass their own player function.
#pragma once

#include <span>
#include <string_view>

#include "sim/Orchestrator.h"

namespace sixths::sim {

// args exclude the program name. Returns the exit status: 0 done, 1 interrupted or some players
// failed, 2 bad arguments or files. Calls MPI_Init and MPI_Finalize itself when mpirun started it.
int Simulate(std::span<const std::string_view> args, const PlayerFunction& play);

}  // namespace sixths::sim
