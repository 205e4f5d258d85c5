// The simulator's throughput: simulated player-days per second on one core, with the default player
// model (three sessions of eight minutes a day), and the cost of one session's start and quit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Settings.h"
#include "sim/PlayerRun.h"
#include "sim/PlayerRunDetail.h"

namespace sixths::sim {
namespace {

PlayerRunInput Input(int player, int days, const std::filesystem::path& dir) {
  PlayerRunInput in;
  in.seedBase = 1;
  in.playerIndex = player;
  in.days = days;
  in.variant = "baseline";
  in.settingsFile = std::getenv("SIM_BENCH_SETTINGS") ? std::filesystem::path(std::getenv("SIM_BENCH_SETTINGS")) : Settings::DefaultFile().Value();
  in.dataDir = dir;
  // Nobody leaves early, so that every iteration plays all its days.
  in.model.churnPerDay = 0.0;
  in.stepEveryFrame = std::getenv("SIM_BENCH_EVERY_FRAME") != nullptr;
  return in;
}

constexpr int PLAYERS = 24;

// SIM_BENCH_DIR puts the players' data directories elsewhere (a tmpfs spares the preference file's
// syncs); SIM_BENCH_SETTINGS plays another settings file (another frame rate); SIM_BENCH_EVERY_FRAME
// steps every frame (the figure without idle skipping).
std::filesystem::path FreshDir(int n) {
  const auto dir = std::filesystem::path(std::getenv("SIM_BENCH_DIR") ? std::getenv("SIM_BENCH_DIR") : "/tmp") / ("sixths-simbench-" + std::to_string(::getpid()) + "-" + std::to_string(n));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_SimulatedPlayerDays(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  int player = 0;
  long long playerDays = 0;
  long long stepped = 0;
  long long skipped = 0;
  long long fromTweens = 0;
  for (auto _ : state) {
    const auto dir = FreshDir(player);
    PlayerRunDetail detail;
    const PlayerRecord record = RunPlayer(Input(player++ % PLAYERS, days, dir), &detail);
    if (record.status != "ok") state.SkipWithError(detail.failure.c_str());
    playerDays += record.daysPlayed;
    stepped += detail.framesStepped;
    skipped += detail.framesSkipped;
    fromTweens += detail.framesRunFromTweenPhase;
    std::filesystem::remove_all(dir);
  }
  state.counters["player_days_per_s"] = benchmark::Counter(static_cast<double>(playerDays), benchmark::Counter::kIsRate);
  state.counters["frames_stepped_per_day"] = static_cast<double>(stepped) / static_cast<double>(std::max(1LL, playerDays));
  state.counters["frames_skipped_per_day"] = static_cast<double>(skipped) / static_cast<double>(std::max(1LL, playerDays));
  state.counters["frames_from_tween_phase_per_day"] = static_cast<double>(fromTweens) / static_cast<double>(std::max(1LL, playerDays));
}
// The same players every run, so that runs compare.
BENCHMARK(BM_SimulatedPlayerDays)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(PLAYERS);

// One short session a day: what a session's start and quit cost on top of its play.
void BM_SimulatedSessionStart(benchmark::State& state) {
  int player = 1000;
  for (auto _ : state) {
    const auto dir = FreshDir(player);
    PlayerRunInput in = Input(player++, 1, dir);
    in.model.sessionsPerDay = 0.0;  // the install day's one session only
    in.model.sessionMinutes = 0.01;  // the shortest session there is
    const PlayerRecord record = RunPlayer(in, nullptr);
    if (record.status != "ok") state.SkipWithError("the player failed");
    std::filesystem::remove_all(dir);
  }
}
BENCHMARK(BM_SimulatedSessionStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sixths::sim
