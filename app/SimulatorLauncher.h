// `sixths simulate ...` hands over to the sixths_simulate binary beside this one, so that the game
// binary itself never loads the simulator's libraries (Open MPI, PLplot).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sixths {

// The simulator binary: sixths_simulate in the directory of the running executable.
[[nodiscard]] std::filesystem::path SimulatorBinary();

// Replaces this process with the simulator run on `args`; returns only when that fails, with the
// usage exit status after printing why to stderr.
int ExecSimulator(const std::vector<std::string>& args);

}  // namespace sixths
