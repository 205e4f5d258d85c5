// Preferences: a write through to the file in the data directory, and a read from the store's
// in-memory copy, both through the PlayerPrefs calls the components make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SqlitePrefsStore.h"

namespace sixths {
namespace {

// A data directory for one benchmark, on the same filesystem as the system's temporary folder.
class BenchDirectory {
 public:
  BenchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sixths-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool UseFileStore(benchmark::State& state, const BenchDirectory& dir) {
  auto opened = SqlitePrefsStore::Open(dir.Path() / SqlitePrefsStore::FILE_NAME);
  if (!opened) {
    state.SkipWithError(opened.ErrorMessage().c_str());
    return false;
  }
  PlayerPrefs::UseStore(std::move(opened).Value());
  return true;
}

void BM_PrefsWriteThrough(benchmark::State& state) {
  BenchDirectory dir;
  if (!UseFileStore(state, dir)) return;
  std::vector<double> micros;
  micros.reserve(1'000'000);
  int value = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PlayerPrefs::SetInt("current_level", ++value);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  PlayerPrefs::UseStore(nullptr);
}
BENCHMARK(BM_PrefsWriteThrough);

void BM_PrefsRead(benchmark::State& state) {
  BenchDirectory dir;
  if (!UseFileStore(state, dir)) return;
  for (int i = 0; i < 200; ++i) PlayerPrefs::SetInt("key_" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt("key_100", 0));
  PlayerPrefs::UseStore(nullptr);
}
BENCHMARK(BM_PrefsRead);

}  // namespace
}  // namespace sixths
