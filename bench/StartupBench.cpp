// Start-up time and peak memory of sixths against the bare platform (bare_window: an SDL window
// presenting one frame with one text line). Both run in the same benchmark, pinned to the same
// processors (BenchCpus), in turn (bare, sixths, bare, sixths, ...); the counters are the medians
// and their ratio. Needs a display: run under xvfb-run when there is none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "bench/ChildProcess.h"

namespace sixths {
namespace {

using bench::ChildProcess;

constexpr const char* FIRST_FRAME_LINE = "Window: first frame on screen";
constexpr const char* PHONE_WINDOW = "540x1170";

bool HaveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") != nullptr) return true;
  state.SkipWithError("needs a display: run under xvfb-run");
  return false;
}

// The shipped settings with the window's renderer set to `renderer`, written into `folder`.
std::filesystem::path SettingsWithRenderer(const std::filesystem::path& folder, const std::string& renderer) {
  const auto shipped = Settings::DefaultFile();
  if (!shipped) return {};
  std::ifstream in(shipped.Value());
  nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
  if (settings.is_discarded()) return {};
  settings["window"]["renderer"] = renderer;
  std::filesystem::create_directories(folder);
  const auto path = folder / ("settings-" + renderer + ".json");
  std::ofstream(path) << settings.dump(1);
  return path;
}

struct Side {
  std::filesystem::path program;
  std::vector<std::string> args;
};

// The shared libraries a running process has mapped.
int MappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) libraries.insert(line.substr(slash));
  }
  return static_cast<int>(libraries.size());
}

// Milliseconds from fork to the program's first-frame line; negative when it never printed it.
// `libraries` is set to the count of shared libraries mapped at that moment.
double FirstFrameMs(const Side& side, const std::vector<int>& cpus, int& libraries) {
  ChildProcess child;
  if (!child.Start(side.program, side.args, cpus)) return -1;
  const bool shown = child.WaitForLine(FIRST_FRAME_LINE);
  const auto shownAt = ChildProcess::Clock::now();
  if (shown) libraries = MappedLibraries(child.pid());
  child.Stop();
  if (!shown) return -1;
  return std::chrono::duration<double, std::milli>(shownAt - child.started()).count();
}

// Peak resident memory in MiB of a program that ends by itself; negative when it failed.
double PeakMiB(const Side& side, const std::vector<int>& cpus) {
  ChildProcess child;
  if (!child.Start(side.program, side.args, cpus)) return -1;
  if (child.Wait() != 0) return -1;
  return static_cast<double>(child.peakKiB()) / 1024.0;
}

// Runs `measure` on both sides in turn, `runs` times after one warm-up pair, and reports the
// medians and their ratio; false (the benchmark skipped) when a run failed.
template <typename Measure>
bool SideBySide(benchmark::State& state, const Side& bare, const Side& sixths, int runs, double target, Measure measure,
                const char* unit) {
  const std::vector<int> cpus = bench::BenchCpus();
  std::vector<double> bareValues;
  std::vector<double> sixthsValues;
  for (int run = -1; run < runs; ++run) {
    const double b = measure(bare, cpus);
    const double s = measure(sixths, cpus);
    if (b < 0 || s < 0) {
      state.SkipWithError(b < 0 ? "the bare program failed" : "sixths failed");
      return false;
    }
    if (run < 0) continue;
    bareValues.push_back(b);
    sixthsValues.push_back(s);
  }
  const double bareMedian = bench::Median(bareValues);
  const double sixthsMedian = bench::Median(sixthsValues);
  const double ratio = sixthsMedian / bareMedian;
  state.counters[std::string("bare_") + unit] = bareMedian;
  state.counters[std::string("sixths_") + unit] = sixthsMedian;
  state.counters["ratio"] = ratio;
  state.counters["target"] = target;
  std::string cpuList;
  for (int cpu : cpus) cpuList += (cpuList.empty() ? "" : ",") + std::to_string(cpu);
  state.SetLabel("ratio " + std::to_string(ratio).substr(0, 4) + (ratio <= target ? " <= " : " > ") +
                 std::to_string(target).substr(0, 3) + ", cpus " + cpuList);
  return true;
}

// Exec to the first presented frame at 540 × 1170: first arg 0 the software path, 1 GL; second
// arg 1 a fresh profile every run (the preferences file is created), 0 the profile of the run before
// (a returning player).
void BM_FirstFrameVsBare(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  const bool gl = state.range(0) == 1;
  const bool fresh = state.range(1) == 1;
  const auto folder = std::filesystem::temp_directory_path() / "sixths-bench-startup";
  const auto data = folder / "data";
  const auto settings = SettingsWithRenderer(folder, gl ? "accelerated" : "software");
  if (settings.empty()) {
    state.SkipWithError("cannot read the shipped settings");
    return;
  }
  const Side bare{bench::BinaryDirectory() / "bare_window",
                  {"--window", PHONE_WINDOW, "--renderer", gl ? "accelerated" : "software"}};
  const Side sixths{bench::BinaryDirectory() / "sixths",
                    {"--config", settings.string(), "--data-dir", data.string(), "--window", PHONE_WINDOW}};
  int bareLibraries = 0;
  int sixthsLibraries = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    const auto measure = [&](const Side& side, const std::vector<int>& cpus) {
      if (fresh) std::filesystem::remove_all(data);
      return FirstFrameMs(side, cpus, &side == &bare ? bareLibraries : sixthsLibraries);
    };
    if (!SideBySide(state, bare, sixths, 15, 1.5, measure, "ms")) return;
    state.SetIterationTime(state.counters["sixths_ms"] / 1000.0);
  }
  state.counters["bare_libs"] = bareLibraries;
  state.counters["sixths_libs"] = sixthsLibraries;
}
BENCHMARK(BM_FirstFrameVsBare)
    ->ArgNames({"gl", "fresh"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Peak resident memory over 5 s at 540 × 1170 on the software path: sixths playing (home screen
// left, pieces placed) against the bare window presenting its frame for as long.
void BM_PeakMemoryVsBare(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  const auto folder = std::filesystem::temp_directory_path() / "sixths-bench-peak";
  const auto data = folder / "data";
  const auto settings = SettingsWithRenderer(folder, "software");
  if (settings.empty()) {
    state.SkipWithError("cannot read the shipped settings");
    return;
  }
  const auto script = folder / "play.txt";
  std::ofstream(script) << "wait 0.5\nclick PlayButton\nwait 0.4\ntap-slot 0\nwait 0.4\ntap-slot 3\nwait 0.4\n"
                           "tap-slot 1\nwait 0.4\ntap-slot 4\nwait 0.4\ntap-slot 2\nwait 0.4\ntap-slot 5\n";
  const Side bare{bench::BinaryDirectory() / "bare_window", {"--window", PHONE_WINDOW, "--seconds", "5"}};
  const Side sixths{bench::BinaryDirectory() / "sixths",
                    {"--config", settings.string(), "--data-dir", data.string(), "--window", PHONE_WINDOW, "--script",
                     script.string(), "--seconds", "5"}};
  for (auto _ : state) {
    const auto measure = [&data](const Side& side, const std::vector<int>& cpus) {
      std::filesystem::remove_all(data);
      return PeakMiB(side, cpus);
    };
    if (!SideBySide(state, bare, sixths, 3, 2.0, measure, "MiB")) return;
  }
}
BENCHMARK(BM_PeakMemoryVsBare)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixths
