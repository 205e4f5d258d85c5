// Memory of a long headless run: the real `sixths --headless --seed 1 --autoplay 20000`, its resident
// memory read from /proc as its game lines arrive. The run must stay flat after its first tenth
// (the test suite plays a shorter in-process version with the heap measured exactly).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace sixths {
namespace {

constexpr int GAMES = 20000;
constexpr int SAMPLE_EVERY = GAMES / 10;

std::filesystem::path SixthsBinary() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sixths"; }

// VmRSS of a running process in KiB, or -1 once it has gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void BM_HeadlessAutoplay20000GamesResidentMemory(benchmark::State& state) {
  const std::string program = SixthsBinary().string();
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> args = {program, "--headless", "--seed", "1", "--autoplay", std::to_string(GAMES)};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      state.SkipWithError(("cannot start " + program).c_str());
      return;
    }
    // One sample per tenth of the games, taken as that game's line arrives, and one at game 19,000:
    // the lines come through the pipe's buffer in blocks, and the last block only as the process
    // quits, so a sample at the last tenth would measure the way out.
    std::vector<long> samples;
    FILE* lines = fdopen(out[0], "r");
    char buffer[256];
    int games = 0;
    while (std::fgets(buffer, sizeof buffer, lines) != nullptr) {
      ++games;
      if ((games % SAMPLE_EVERY == 0 && games < GAMES) || games == GAMES - SAMPLE_EVERY / 2) {
        const long rss = ResidentKiB(pid);
        if (rss > 0) samples.push_back(rss);
      }
    }
    std::fclose(lines);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (games != GAMES || samples.size() < 2) {
      state.SkipWithError(("the run printed " + std::to_string(games) + " game lines").c_str());
      return;
    }
    long highestLater = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) highestLater = std::max(highestLater, samples[i]);
    state.counters["rss_first_tenth_MiB"] = static_cast<double>(samples.front()) / 1024.0;
    state.counters["rss_highest_later_MiB"] = static_cast<double>(highestLater) / 1024.0;
    state.counters["growth_KiB"] = static_cast<double>(highestLater - samples.front());
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
}
BENCHMARK(BM_HeadlessAutoplay20000GamesResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixths
