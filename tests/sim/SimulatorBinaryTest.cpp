#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game start must not pay for the simulator: its libraries stay out of the game binary.
TEST(SimulatorBinaryTest, OnlyTheSimulatorLinksItsLibraries) {
  const Outcome game = RunShell("ldd " + BIN_DIR + "/sixths");
  ASSERT_EQ(game.exitCode, 0) << game.output;
  const Outcome simulator = RunShell("ldd " + BIN_DIR + "/sixths_simulate");
  ASSERT_EQ(simulator.exitCode, 0) << simulator.output;
  for (const char* library : {"libmpi", "libplplot"}) {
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


// The real game through `sixths simulate`: the example's longer remote interstitial delay shows fewer
// interstitials to the same players, and the report is written.
TEST(SimulatorBinaryTest, ARemoteInterDelayChangesWhatTheSamePlayersSee) {
  const TempDirectory dir;
  const std::filesystem::path out = dir.Path() / "r";
  const Outcome run = RunShell(fmt::format("{}/sixths simulate --players 4 --days 1 --variants {}/examples/inter-delay.json "
                                           "--jobs 4 --out {}",
                                           BIN_DIR, SIXTHS_SOURCE_DIR, out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto summary = nlohmann::json::parse(ReadAll(out / "summary.json"));
  const auto& baseline = summary["variants"][0];
  const auto& longer = summary["variants"][1];
  EXPECT_EQ(baseline["players"], 4);
  EXPECT_EQ(longer["players"], 4);
  EXPECT_GT(baseline["metrics"]["interstitials"]["mean"].get<double>(), 0.0);
  EXPECT_LT(longer["againstFirst"]["interstitials"]["difference"].get<double>(), 0.0) << longer.dump();
  EXPECT_EQ(longer["againstFirst"]["levels"]["players"], 4);
  EXPECT_NE(ReadAll(out / "report.html").find("variants.svg"), std::string::npos);
  EXPECT_NE(run.output.find("player-days per second"), std::string::npos) << run.output;
}

// Three ranks of two workers each against one process of two workers: the same summary, byte for byte.
TEST(SimulatorBinaryTest, MpiRanksGiveTheSummaryOfOneMachine) {
  if (RunShell("command -v mpirun").exitCode != 0) GTEST_SKIP() << "mpirun is not installed (openmpi-bin)";
  const TempDirectory dir;
  const auto variants = dir.WriteFile("v.json", R"([{"name": "baseline"}, {"name": "short", "remote": {"inter_delay": 20}}])");
  const std::string common = fmt::format("{}/sixths_simulate_fake --players 31 --days 5 --seed 4 --variants {} --config {}/config/settings.json --jobs 2",
                                         BIN_DIR, variants.string(), SIXTHS_SOURCE_DIR);
  const std::string root = geteuid() == 0 ? " --allow-run-as-root" : "";
  // MPI_Finalize leaves the library's allocations behind, some in components it has unloaded already,
  // so a leak check of the ranks cannot tell them from ours; the in-process tests check our code.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck = fmt::format("ASAN_OPTIONS='{}{}detect_leaks=0' ", asan ? asan : "", asan ? ":" : "");
  const Outcome ranks = RunShell(fmt::format("{}mpirun -np 3 --oversubscribe{} {} --out {}", noLeakCheck, root, common,
                                             (dir.Path() / "ranks").string()));
  ASSERT_EQ(ranks.exitCode, 0) << ranks.output;
  const Outcome one = RunShell(fmt::format("{} --out {}", common, (dir.Path() / "one").string()));
  ASSERT_EQ(one.exitCode, 0) << one.output;
  for (const char* file : {"summary.json", "summary.txt", "differences.csv"}) {
    SCOPED_TRACE(file);
    const std::string expected = ReadAll(dir.Path() / "one" / file);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(ReadAll(dir.Path() / "ranks" / file), expected);
  }
  EXPECT_NE(ReadAll(dir.Path() / "ranks" / "summary.json").find("\"players\": 31"), std::string::npos);
}

}  // namespace
}  // namespace sixths::sim
