// The summary of a run, computed in one streaming pass over DIR/players.jsonl: per variant the mean
// of each metric with its 95% confidence interval and percentiles, and against the first variant
// the paired differences (the same players). Every sum is of whole numbers (revenue in micro-dollars)
// so the result does not depend on the order players finished in: any --jobs and any number of MPI
// ranks give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Result.h"
#include "sim/PlayerRun.h"
#include "sim/RunPlan.h"

namespace sixths::sim {

// Sums of squares of micro-dollar amounts pass 64 bits.
__extension__ using WideSum = __int128;

// Count, sum, sum of squares and the distribution of one whole-number metric.
class Accumulator {
 public:
  // value is summed; bucket is its key in the distribution (kept only when keepDistribution).
  explicit Accumulator(bool keepDistribution = true) : keepDistribution_(keepDistribution) {}
  void Add(std::int64_t value, std::int64_t bucket);
  [[nodiscard]] std::int64_t Count() const { return count_; }
  [[nodiscard]] double Mean() const;
  // Half the width of the 95% interval of the mean (normal approximation); 0 below two values.
  [[nodiscard]] double HalfWidth95() const;
  // The nearest-rank percentile (fraction 0..1) of the buckets added; 0 when none were.
  [[nodiscard]] std::int64_t Percentile(double fraction) const;
  [[nodiscard]] const std::map<std::int64_t, std::int64_t>& Distribution() const { return distribution_; }

 private:
  bool keepDistribution_ = true;
  std::int64_t count_ = 0;
  std::int64_t sum_ = 0;
  WideSum sumOfSquares_ = 0;
  std::map<std::int64_t, std::int64_t> distribution_;  // value -> players; as many keys as distinct values
};

// A metric of one player: a whole number in `unit`s of what `label` measures.
struct MetricDef {
  std::string_view key;
  std::string_view label;
  double unit;  // the value of one step: 1e-6 for revenue counted in micro-dollars, 1 for counts
  std::int64_t (*value)(const PlayerRecord& record);
  std::int64_t (*bucket)(const PlayerRecord& record);  // the distribution's key (revenue: 1e-4 $ steps)
  double bucketUnit;
};

[[nodiscard]] const std::vector<MetricDef>& Metrics();

struct VariantSummary {
  std::string name;
  int players = 0;  // with status "ok"
  int failed = 0;
  std::vector<Accumulator> metrics;            // as Metrics()
  std::vector<Accumulator> differences;        // as Metrics(): this variant minus the first, same player
  std::vector<Accumulator> retainedByDay;      // 1 when the player played more than d days
  std::vector<std::int64_t> levelByDaySum;     // summed over the ok players
  std::vector<std::int64_t> impressionsByMinuteSum;
};

struct RunSummary {
  int players = 0;
  int days = 0;
  std::uint64_t seed = 0;
  std::vector<VariantSummary> variants;
};

// Adds the players' records one player at a time (every variant, in variant order).
class SummaryBuilder {
 public:
  explicit SummaryBuilder(const RunPlan& plan);
  void AddPlayer(const std::vector<PlayerRecord>& variants);
  [[nodiscard]] const RunSummary& Summary() const { return summary_; }

 private:
  RunSummary summary_;
};

// Reads DIR/players.jsonl once: every player must appear once, with every variant in order.
[[nodiscard]] Result<RunSummary> SummariseFile(const RunPlan& plan, const std::filesystem::path& playersFile);

// The players of the file that are complete (all variants); a cut-off last player is dropped from
// the file, which is shortened to the last complete one. For --resume.
[[nodiscard]] Result<std::vector<bool>> FinishedPlayers(const RunPlan& plan, const std::filesystem::path& playersFile);

[[nodiscard]] nlohmann::json SummaryJson(const RunSummary& summary);
[[nodiscard]] std::string SummaryText(const RunSummary& summary);
// summary.json, summary.txt, summary.csv and differences.csv.
[[nodiscard]] Result<void> WriteSummary(const RunSummary& summary, const std::filesystem::path& outDir);

}  // namespace sixths::sim
