/*
 * Drives Simulate in this process through its argument list, with FakePlayer or a wrapper around
 * it as the game, and judges it by exit code and by the files it leaves. Workers run as child
 * processes, so a player function can crash or signal its parent without ending the test. The
 * central rule is that the number of jobs, a retry or an interruption must not change the results:
 * only the line order of players.jsonl may vary, which is why that file is compared sorted. A stop
 * request outlives the run it ended and has to be cleared before the next one.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "sim/FakePlayer.h"
#include "sim/PlayerSeed.h"
#include "sim/Simulate.h"
#include "support/TempDirectory.h"

namespace sixths::sim {
namespace {

const std::string SETTINGS = std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json";

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Players finish in an order that depends on the workers, so lines are sorted before two runs are
// compared.
std::vector<std::string> SortedLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class SimulateTest : public ::testing::Test {
 protected:
  // Clears a stop request even when a test ends early, so that it cannot stop the runs of the next
  // test.
  void TearDown() override { RequestStop(false); }

  // The config arguments go in before the views are built, because growing args afterwards could
  // move the strings the views point to. args is held by value and outlives the call.
  int Run(std::vector<std::string> args, const PlayerFunction& play = FakePlayer) {
    args.insert(args.end(), {"--config", SETTINGS});
    std::vector<std::string_view> views(args.begin(), args.end());
    return Simulate(views, play);
  }
  std::filesystem::path Out(const std::string& name) const { return dir_.Path() / name; }
  // Two variants in a fixed order: the first is the reference that againstFirst compares with, and
  // each player yields two records.
  std::filesystem::path Variants() const {
    return dir_.WriteFile("variants.json", R"([{"name": "baseline", "remote": {"inter_delay": 60}},
                                               {"name": "short", "remote": {"inter_delay": 30}}])");
  }

  TempDirectory dir_;
};

// Files that must match byte for byte. players.jsonl is left out because its lines may come in
// another order.
const char* const OUTPUTS[] = {"summary.json", "summary.txt", "summary.csv", "differences.csv", "revenue.csv",
                               "impressions_by_minute.csv", "retention.csv", "levels.csv", "variants.csv"};

TEST_F(SimulateTest, AnyNumberOfWorkersGivesTheSameBytes) {
  const std::string variants = Variants().string();
  ASSERT_EQ(Run({"--players", "40", "--days", "4", "--seed", "9", "--variants", variants, "--jobs", "1", "--out",
                 Out("one").string()}),
            0);
  ASSERT_EQ(Run({"--players", "40", "--days", "4", "--seed", "9", "--variants", variants, "--jobs", "5", "--out",
                 Out("five").string()}),
            0);
  for (const char* file : OUTPUTS) {
    SCOPED_TRACE(file);
    const std::string one = ReadAll(Out("one") / file);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(ReadAll(Out("five") / file), one);
  }
  const auto lines = SortedLines(Out("one") / "players.jsonl");
  // 40 players times 2 variants.
  EXPECT_EQ(lines.size(), 80u);
  EXPECT_EQ(SortedLines(Out("five") / "players.jsonl"), lines);
  EXPECT_FALSE(std::filesystem::exists(Out("one") / "tmp"));  // data directories gone after a clean run

  // The variant halves the interstitial delay: about twice the interstitials, beyond the noise.
  const auto summary = nlohmann::json::parse(ReadAll(Out("one") / "summary.json"));
  const auto& against = summary["variants"][1]["againstFirst"];
  // FakePlayer divides the same session seconds by the delay: 3000 seconds give 50 interstitials
  // at 60 and 100 at 30.
  EXPECT_TRUE(against["interstitials"]["beyondNoise"]) << against.dump();
  EXPECT_GT(against["interstitials"]["difference"].get<double>(), 0.0);
  // FakePlayer makes the same random draws whatever the delay, so both variants give a player the
  // same levels and the difference is zero.
  EXPECT_FALSE(against["levels"]["beyondNoise"]);
  for (const char* chart : {"revenue.svg", "impressions_by_minute.svg", "retention.svg", "levels.svg", "variants.svg"}) {
    SCOPED_TRACE(chart);
    EXPECT_NE(ReadAll(Out("one") / chart).find("<svg"), std::string::npos);
    EXPECT_NE(ReadAll(Out("one") / "report.html").find(chart), std::string::npos);
  }
  // A second run into the same directory would mix two runs.
  EXPECT_EQ(Run({"--players", "3", "--out", Out("one").string()}), 2);
}

// One player's worker dies every time, another's only the first time.
TEST_F(SimulateTest, ACrashedPlayerIsPlayedOnceMoreThenReportedFailed) {
  // The memory of a crashed worker is lost with it, so the fact that player 9 has crashed once is
  // kept in a file.
  const std::filesystem::path marker = dir_.Path() / "crashed-once";
  const PlayerFunction crashing = [marker](const PlayerRunInput& in) {
    const bool once = in.playerIndex == 9 && !std::filesystem::exists(marker);
    if (in.playerIndex == 5 || once) {
      // Written before the abort; otherwise the second attempt would find no marker and crash as
      // well.
      if (once) std::ofstream(marker) << "1";
      // Keeps the deliberate aborts from leaving core dumps.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      std::abort();
    }
    return FakePlayer(in);
  };
  // Exit code 1 although the run goes to its end: player 5 stays failed after its second attempt.
  EXPECT_EQ(Run({"--players", "12", "--days", "2", "--variants", Variants().string(), "--jobs", "3", "--out",
                 Out("crash").string()},
                crashing),
            1);
  std::map<int, std::set<std::string>> statuses;
  std::istringstream in(ReadAll(Out("crash") / "players.jsonl"));
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    const PlayerRecord r = PlayerRecordFromJson(nlohmann::json::parse(line));
    statuses[r.player].insert(r.status);
    if (r.player == 5) {
      // A failed record still carries the seed needed to replay the player. No --seed is given
      // here, and the seed base is then 1.
      EXPECT_EQ(r.seed, PlayerSeed(1, 5));
    }
  }
  // 12 players times 2 variants, with the failed ones written too.
  EXPECT_EQ(lines, 24);  // nobody dropped
  EXPECT_EQ(statuses.size(), 12u);
  EXPECT_EQ(statuses[5], (std::set<std::string>{"failed"}));
  // The set holds just "ok", so the crashed first attempt of player 9 left no record behind.
  EXPECT_EQ(statuses[9], (std::set<std::string>{"ok"}));
  const auto summary = nlohmann::json::parse(ReadAll(Out("crash") / "summary.json"));
  EXPECT_EQ(summary["variants"][0]["failed"], 1);
  // Failed players are counted apart: 12 less player 5.
  EXPECT_EQ(summary["variants"][0]["players"], 11);
}

TEST_F(SimulateTest, AnInterruptedRunResumesToTheSameSummary) {
  const std::string variants = Variants().string();
  // Player 15 asks its parent to stop, as Ctrl-C would.
  const PlayerFunction interrupting = [](const PlayerRunInput& in) {
    // Limited to one variant, so playing this player sends one signal and not two.
    if (in.playerIndex == 15 && in.variant == "baseline") kill(getppid(), SIGINT);
    return FakePlayer(in);
  };
  const std::filesystem::path out = Out("stopped");
  EXPECT_EQ(Run({"--players", "30", "--days", "3", "--variants", variants, "--jobs", "2", "--out", out.string()},
                interrupting),
            1);
  // Without this the request left by the signal would still stand when the run is resumed.
  RequestStop(false);
  const std::size_t kept = SortedLines(out / "players.jsonl").size();
  // Fewer than 30 times 2 records, so the stop did cut the run short.
  EXPECT_LT(kept, 60u);
  EXPECT_EQ(kept % 2, 0u);  // whole players only
  EXPECT_FALSE(std::filesystem::exists(out / "summary.json"));
  // A run killed while writing leaves a cut-off line; the resume drops it and plays that player.
  { std::ofstream(out / "players.jsonl", std::ios::app) << R"({"variant":"baseline","player":29,"se)"; }

  // The player count belongs to the stored run and is refused even though 30 is the same number.
  EXPECT_EQ(Run({"--resume", out.string(), "--players", "30"}), 2);  // a resume takes the run as it was
  const std::string outText = out.string();
  // Calls Simulate directly, since Run would append --config. The views point into outText, which
  // therefore has to stay alive through the call.
  std::vector<std::string_view> resume = {"--resume", outText, "--jobs", "3"};
  EXPECT_EQ(Simulate(resume, FakePlayer), 0);
  ASSERT_EQ(Run({"--players", "30", "--days", "3", "--variants", variants, "--jobs", "4", "--out", Out("whole").string()}), 0);
  EXPECT_TRUE(SortedLines(out / "players.jsonl") == SortedLines(Out("whole") / "players.jsonl"));
  // The resumed run used 2 and then 3 jobs and the whole run 4, yet the summaries must be
  // identical.
  EXPECT_EQ(ReadAll(out / "summary.json"), ReadAll(Out("whole") / "summary.json"));
}

TEST_F(SimulateTest, BadArgumentsAndFilesExitTwo) {
  // Well-formed JSON whose skill of 2 lies outside the range 0 to 1, so the refusal comes from the
  // value check and not from the parser.
  const auto bad = dir_.WriteFile("bad.json", "[\n {\"name\": \"x\", \"model\": {\"skill\": 2}}]");
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"--players", "0"},
      {"--players", "many"},
      {"--players", "3", "--days", "366"},
      {"--players", "3", "--jobs", "0"},
      {"--players", "3", "--seed", "-1"},
      {"--players", "3", "--bogus"},
      {"--players", "3", "extra"},
      {"--players", "3", "--variants", bad.string(), "--out", Out("bad").string()},
      {"--players", "3", "--variants", (dir_.Path() / "missing.json").string(), "--out", Out("bad").string()},
      {"--resume", Out("nothing-here").string()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    EXPECT_EQ(Run(row), 2);
  }
  // Two rows name this directory with an unusable variants file: the file has to be checked before
  // any output is created.
  EXPECT_FALSE(std::filesystem::exists(Out("bad")));
}

}  // namespace
}  // namespace sixths::sim
