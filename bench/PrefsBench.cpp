// Preferences: a write through to the file in the data directory, and a read from the store's
// in-memory copy, both through the PlayerPrefs calls the components make; and the same write beside a
// bare SQLite program (one prepared upsert and one prepared read, WAL, synchronous=NORMAL), both in the
// same run, interleaved write by write, so the ratio is measured on the same disk and load.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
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

// Opening a preferences file that does not exist yet, as a new player's first start does (the file,
// its table and its write-ahead log made); each sample in a new folder, the close untimed.
void BM_PrefsOpenFresh(benchmark::State& state) {
  BenchDirectory dir;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = dir.Path() / std::to_string(++run);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    auto opened = SqlitePrefsStore::Open(folder / SqlitePrefsStore::FILE_NAME);
    if (!opened) {
      state.SkipWithError(opened.ErrorMessage().c_str());
      return;
    }
    state.PauseTiming();
    opened = Error{"closed"};  // closing (a checkpoint with its syncs) is not part of the start
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrefsOpenFresh)->Unit(benchmark::kMicrosecond);

void BM_PrefsRead(benchmark::State& state) {
  BenchDirectory dir;
  if (!UseFileStore(state, dir)) return;
  for (int i = 0; i < 200; ++i) PlayerPrefs::SetInt("key_" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt("key_100", 0));
  PlayerPrefs::UseStore(nullptr);
}
BENCHMARK(BM_PrefsRead);

// The least a program can do to keep one integer under a key in SQLite and read it back.
class BareSqlite {
 public:
  explicit BareSqlite(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) return;
    sqlite3_exec(db_,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                       "excluded.value",
                       -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &select_, nullptr);
  }
  ~BareSqlite() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  BareSqlite(const BareSqlite&) = delete;
  BareSqlite& operator=(const BareSqlite&) = delete;

  [[nodiscard]] bool Ready() const { return upsert_ != nullptr && select_ != nullptr; }
  bool Upsert(std::string_view key, int value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value);
    const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    return done;
  }
  int Read(std::string_view key) {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int value = sqlite3_step(select_) == SQLITE_ROW ? sqlite3_column_int(select_, 0) : -1;
    sqlite3_reset(select_);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (const double value : values) sum += value;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

double Median(std::vector<double>& values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// Each iteration writes one value through PlayerPrefs and one through the bare program (and reads it
// back each way), taking turns at going first. Counters: the medians of each side and their ratio
// (write_ratio: sixths over bare; target 1.5 or less), and the mean writes.
void BM_PrefsWriteThroughBesideBareSqlite(benchmark::State& state) {
  BenchDirectory dir;
  if (!UseFileStore(state, dir)) return;
  BareSqlite bare(dir.Path() / "bare.db");
  if (!bare.Ready()) {
    state.SkipWithError("the bare SQLite file cannot be made");
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto micros = [](Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
  };
  std::vector<double> sixthsWrites;
  std::vector<double> bareWrites;
  std::vector<double> sixthsReads;
  std::vector<double> bareReads;
  int value = 0;
  bool sixthsFirst = true;
  for (auto _ : state) {
    ++value;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == sixthsFirst) {
        auto start = Clock::now();
        PlayerPrefs::SetInt("current_level", value);
        sixthsWrites.push_back(micros(start));
        start = Clock::now();
        benchmark::DoNotOptimize(PlayerPrefs::GetInt("current_level", 0));
        sixthsReads.push_back(micros(start));
      } else {
        auto start = Clock::now();
        if (!bare.Upsert("current_level", value)) state.SkipWithError("bare upsert failed");
        bareWrites.push_back(micros(start));
        start = Clock::now();
        benchmark::DoNotOptimize(bare.Read("current_level"));
        bareReads.push_back(micros(start));
      }
    }
    sixthsFirst = !sixthsFirst;
  }
  // The means show what the medians hide: the checkpoints' syncs, every WAL_CHECKPOINT_PAGES writes
  // on the sixths side and every 1000 on the bare side.
  state.counters["sixths_write_mean_us"] = Mean(sixthsWrites);
  state.counters["bare_write_mean_us"] = Mean(bareWrites);
  const double sixthsWrite = Median(sixthsWrites);
  const double bareWrite = Median(bareWrites);
  state.counters["sixths_write_us"] = sixthsWrite;
  state.counters["bare_write_us"] = bareWrite;
  state.counters["write_ratio"] = bareWrite > 0 ? sixthsWrite / bareWrite : 0.0;
  state.counters["sixths_read_us"] = Median(sixthsReads);
  state.counters["bare_read_us"] = Median(bareReads);
  PlayerPrefs::UseStore(nullptr);
}
BENCHMARK(BM_PrefsWriteThroughBesideBareSqlite)->Iterations(20000);

}  // namespace
}  // namespace sixths
