#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace sixths::sim {
namespace {

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

Outcome RunShell(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) outcome.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

const std::string BIN_DIR = SIXTHS_BIN_DIR;

// The game start must not pay for the simulator: its libraries stay out of the game binary.
TEST(SimulatorBinaryTest, OnlyTheSimulatorLinksItsLibraries) {
  const Outcome game = RunShell("ldd " + BIN_DIR + "/sixths");
  ASSERT_EQ(game.exitCode, 0) << game.output;
  const Outcome simulator = RunShell("ldd " + BIN_DIR + "/sixths_simulate");
  ASSERT_EQ(simulator.exitCode, 0) << simulator.output;
  for (const char* library : {"libmpi"}) {
    SCOPED_TRACE(library);
    EXPECT_EQ(game.output.find(library), std::string::npos) << game.output;
    EXPECT_NE(simulator.output.find(library), std::string::npos) << simulator.output;
  }
}

TEST(SimulatorBinaryTest, SixthsSimulateRunsTheSimulatorOrSaysWhereItIsMissing) {
  const Outcome handedOver = RunShell(BIN_DIR + "/sixths simulate --bogus-option");
  EXPECT_EQ(handedOver.exitCode, 2);
  EXPECT_EQ(handedOver.output.rfind("sixths simulate: ", 0), 0u) << handedOver.output;

  // A game binary on its own, without the simulator beside it.
  const TempDirectory alone;
  std::filesystem::copy_file(BIN_DIR + "/sixths", alone.Path() / "sixths");
  const Outcome missing = RunShell((alone.Path() / "sixths").string() + " simulate --players 1");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("sixths: cannot run the simulator " + (alone.Path() / "sixths_simulate").string()),
            std::string::npos)
      << missing.output;
}

}  // namespace
}  // namespace sixths::sim
