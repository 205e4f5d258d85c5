#include "sim/Summary.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "sim/TextFile.h"

namespace sixths::sim {

namespace {

// 95% of a normal distribution lies within this many standard deviations of its mean.
constexpr double Z95 = 1.959963984540054;
// Revenue is summed in whole millionths, so the total is exact and does not depend on the order of
// the players.
constexpr double MICRO = 1e-6;
constexpr double REVENUE_BUCKET = 1e-4;  // revenue percentiles to a hundredth of a cent

// Adds up the placements of one ad format; a format the player never saw has no entry and gives 0.
std::int64_t Impressions(const PlayerRecord& r, std::string_view format) {
  const auto it = r.impressions.find(std::string(format));
  if (it == r.impressions.end()) return 0;
  std::int64_t total = 0;
  for (const auto& [placement, count] : it->second) total += count;
  return total;
}

std::int64_t Revenue(const PlayerRecord& r) { return std::llround(r.revenue / MICRO); }
std::int64_t RevenueBucket(const PlayerRecord& r) { return std::llround(r.revenue / REVENUE_BUCKET); }
std::int64_t Interstitials(const PlayerRecord& r) { return Impressions(r, "interstitial"); }
std::int64_t Rewarded(const PlayerRecord& r) { return Impressions(r, "rewarded"); }
std::int64_t Banners(const PlayerRecord& r) { return Impressions(r, "banner"); }
std::int64_t Levels(const PlayerRecord& r) { return r.levels; }
std::int64_t Sessions(const PlayerRecord& r) { return r.sessions; }
std::int64_t Turns(const PlayerRecord& r) { return r.turns; }
std::int64_t DaysPlayed(const PlayerRecord& r) { return r.daysPlayed; }
std::int64_t Continues(const PlayerRecord& r) { return r.continues; }
std::int64_t CapsHit(const PlayerRecord& r) { return r.capsHit; }
std::int64_t ConsentAsked(const PlayerRecord& r) { return r.consentAsked ? 1 : 0; }
std::int64_t ConsentAds(const PlayerRecord& r) { return r.consentAds ? 1 : 0; }
std::int64_t ConsentAnalytics(const PlayerRecord& r) { return r.consentAnalytics ? 1 : 0; }
// Only players behind a tunnel are asked, so the share that matters is the one the answer shut out.
std::int64_t NotValidUser(const PlayerRecord& r) { return r.validUser == "not_valid" ? 1 : 0; }
std::int64_t ReviewShown(const PlayerRecord& r) { return r.reviewShown ? 1 : 0; }

// Rounded for the files: enough digits for any metric here, and no noise digits of the division.
double Rounded(double x) { return std::round(x * 1e6) / 1e6; }

// The plus sign is printed too, so a rise and a fall are told apart at a glance: 0.5 gives
// "+0.5000".
std::string Signed(double x) { return fmt::format("{:+.4f}", x); }

}  // namespace

// The bucket is used only when the distribution is kept; other callers pass 0.
void Accumulator::Add(std::int64_t value, std::int64_t bucket) {
  ++count_;
  sum_ += value;
  // Widened before the multiplication, as a 64-bit product could overflow: 4,000 dollars are 4e9
  // millionths, whose square of 1.6e19 is past the 64-bit limit of about 9.2e18.
  sumOfSquares_ += static_cast<WideSum>(value) * value;
  if (keepDistribution_) ++distribution_[bucket];
}

double Accumulator::Mean() const {
  // No values give 0 rather than a division by zero, so a variant without finished players still
  // prints numbers.
  if (count_ == 0) return 0.0;
  return static_cast<double>(static_cast<long double>(sum_) / count_);
}

double Accumulator::HalfWidth95() const {
  // The sample variance divides by n - 1, so one value has none. The 0 returned here means
  // "unknown", not "exact", which is why the writers also ask for a count of 2 before they mark a
  // difference.
  if (count_ < 2) return 0.0;
  // n * sum(x^2) - (sum x)^2 is exact in 128 bits, so the variance has no cancellation error.
  const WideSum n = count_;
  // For the values 1, 2 and 3 the sum is 6 and the sum of squares 14, so spread is 3 * 14 - 36 =
  // 6, the variance 6 / (3 * 2) = 1 and the half width 1.96 * sqrt(1 / 3), about 1.13.
  const WideSum spread = n * sumOfSquares_ - static_cast<WideSum>(sum_) * sum_;
  const long double variance = static_cast<long double>(spread) / (static_cast<long double>(n) * (n - 1));
  return static_cast<double>(Z95 * std::sqrt(variance / count_));
}

// Nearest rank: the answer is a bucket that occurs, with no interpolation. The walk relies on the
// distribution running from low to high. With six players at 0, three at 1 and one at 5, the
// median has rank 5 and gives 0, while 0.90 has rank 9 and gives 1.
std::int64_t Accumulator::Percentile(double fraction) const {
  // An Accumulator made without a distribution lands here as well and gives 0.
  if (count_ == 0 || distribution_.empty()) return 0;
  // At least rank 1, so a fraction of 0 gives the smallest bucket.
  const auto rank = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(fraction * static_cast<double>(count_))));
  std::int64_t seen = 0;
  for (const auto& [bucket, players] : distribution_) {
    seen += players;
    if (seen >= rank) return bucket;
  }
  // Reached only when the rank is above the count, as for a fraction over 1.
  return distribution_.rbegin()->first;
}

const std::vector<MetricDef>& Metrics() {
  static const std::vector<MetricDef> metrics = {
      {"revenue", "revenue per player ($)", MICRO, Revenue, RevenueBucket, REVENUE_BUCKET},
      {"interstitials", "interstitials per player", 1, Interstitials, Interstitials, 1},
      {"rewarded", "rewarded videos per player", 1, Rewarded, Rewarded, 1},
      {"banners", "banner impressions per player", 1, Banners, Banners, 1},
      {"levels", "level reached", 1, Levels, Levels, 1},
      {"sessions", "sessions per player", 1, Sessions, Sessions, 1},
      {"turns", "turns per player", 1, Turns, Turns, 1},
      {"daysPlayed", "days played", 1, DaysPlayed, DaysPlayed, 1},
      {"continues", "continues taken", 1, Continues, Continues, 1},
      {"capsHit", "caps hit", 1, CapsHit, CapsHit, 1},
      {"consentAsked", "share asked for consent", 1, ConsentAsked, ConsentAsked, 1},
      {"consentAds", "share consenting to ads", 1, ConsentAds, ConsentAds, 1},
      {"consentAnalytics", "share consenting to analytics", 1, ConsentAnalytics, ConsentAnalytics, 1},
      {"notValidUser", "share not valid (ads closed)", 1, NotValidUser, NotValidUser, 1},
      {"reviewShown", "share shown the review", 1, ReviewShown, ReviewShown, 1},
  };
  return metrics;
}

SummaryBuilder::SummaryBuilder(const RunPlan& plan) {
  summary_.players = plan.players;
  summary_.days = plan.days;
  summary_.seed = plan.seed;
  for (const Variant& variant : plan.variants) {
    VariantSummary v;
    v.name = variant.name;
    // Only the metrics keep their distribution, because percentiles are printed for them alone;
    // differences and retention need just mean and interval.
    v.metrics.assign(Metrics().size(), Accumulator(true));
    v.differences.assign(Metrics().size(), Accumulator(false));
    v.retainedByDay.assign(static_cast<std::size_t>(plan.days), Accumulator(false));
    v.levelByDaySum.assign(static_cast<std::size_t>(plan.days), 0);
    summary_.variants.push_back(std::move(v));
  }
}

// The records must be one player's, in the plan's variant order and not empty: the first is the
// one the others are compared with.
void SummaryBuilder::AddPlayer(const std::vector<PlayerRecord>& records) {
  const std::vector<MetricDef>& metrics = Metrics();
  const PlayerRecord& first = records.front();
  for (std::size_t v = 0; v < records.size() && v < summary_.variants.size(); ++v) {
    const PlayerRecord& r = records[v];
    VariantSummary& s = summary_.variants[v];
    // A failed record only raises the failed count. None of its figures are added, so the means
    // are over the players that finished this variant.
    if (r.status != "ok") {
      ++s.failed;
      continue;
    }
    ++s.players;
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      s.metrics[m].Add(metrics[m].value(r), metrics[m].bucket(r));
      // Paired: only a player that finished in both variants says anything about the difference.
      if (v > 0 && first.status == "ok") {
        // Subtracting per player takes out how much players differ from each other: pairs of 10
        // and 12 and of 100 and 102 both give 2, so the interval has no width although the players
        // are far apart.
        s.differences[m].Add(metrics[m].value(r) - metrics[m].value(first), 0);
      }
    }
    for (std::size_t d = 0; d < s.retainedByDay.size(); ++d) {
      // A player with three days played counts as 1 for day indexes 0, 1 and 2 and as 0 from index
      // 3 on. The zeros must be added too, or the mean would not be a share of all players.
      s.retainedByDay[d].Add(r.daysPlayed > static_cast<int>(d) ? 1 : 0, 0);
      // A record may cover fewer days than the plan; the days it lacks add nothing to the sum.
      if (d < r.levelByDay.size()) s.levelByDaySum[d] += r.levelByDay[d];
    }
    // Grown to the longest record seen so far. Minutes that a shorter record lacks count as zero,
    // since the writers divide by all finished players.
    if (s.impressionsByMinuteSum.size() < r.impressionsByMinute.size()) {
      s.impressionsByMinuteSum.resize(r.impressionsByMinute.size(), 0);
    }
    for (std::size_t i = 0; i < r.impressionsByMinute.size(); ++i) s.impressionsByMinuteSum[i] += r.impressionsByMinute[i];
  }
}

namespace {

// Calls onPlayer(records, endOffset) for each complete player of the file, in file order. A line
// that does not read, or a player out of place, stops the pass with an error naming the line.
template <class OnPlayer>
Result<std::vector<bool>> ReadPlayers(const RunPlan& plan, const std::filesystem::path& file, bool stopAtBadTail,
                                      std::uintmax_t* goodEnd, OnPlayer onPlayer) {
  // One flag per player number. Players may come in any order in the file, as long as the lines of
  // one player stand together.
  std::vector<bool> seen(static_cast<std::size_t>(plan.players), false);
  // Binary, so that the bytes counted in offset are the bytes on disk, with no translation of line
  // ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) return seen;  // no players yet
  std::vector<PlayerRecord> group;
  std::string line;
  long lineNumber = 0;
  std::uintmax_t offset = 0;
  if (goodEnd != nullptr) *goodEnd = 0;
  const std::size_t variants = plan.variants.size();
  while (std::getline(in, line)) {
    ++lineNumber;
    const bool complete = !in.eof();  // a last line without its '\n' was cut off while written
    // The newline that getline drops is counted back in, so "abc" with its newline moves the
    // offset by 4 and a cut-off "ab" by 2.
    offset += line.size() + (complete ? 1 : 0);
    std::string problem;
    PlayerRecord record;
    if (!complete) {
      problem = "the line is cut off";
    } else {
      // Bad JSON and bad fields both become a problem text instead of leaving the function, so
      // that the rule for a damaged last line below covers them too.
      try {
        record = PlayerRecordFromJson(nlohmann::json::parse(line));
      } catch (const std::exception& error) {
        problem = fmt::format("not a player record ({})", error.what());
      }
    }
    if (problem.empty()) {
      // The group's size tells which variant must come next. With variants A and B, lines for 7/A,
      // 7/B, 3/A, 3/B are in order, while 7/A, 3/B is not. The player's range is tested before the
      // number is used as an index into seen.
      const std::size_t v = group.size();
      if (record.variant != plan.variants[v].name || (v > 0 && record.player != group.front().player)) {
        problem = fmt::format("expected variant '{}'{} here", plan.variants[v].name,
                              v > 0 ? fmt::format(" of player {}", group.front().player) : std::string());
      } else if (record.player < 0 || record.player >= plan.players) {
        problem = fmt::format("player {} is not one of the run's {}", record.player, plan.players);
      } else if (v == 0 && seen[static_cast<std::size_t>(record.player)]) {
        problem = fmt::format("player {} appears twice", record.player);
      }
    }
    // A look at the next byte tells whether the bad line is the last. One with more lines after it
    // is an error in both modes. Stopping here leaves goodEnd at the end of the last full group.
    if (!problem.empty()) {
      // Only the end of the file can be cut off by a killed run; damage before it is not ours to drop.
      if (stopAtBadTail && in.peek() == std::char_traits<char>::eof()) break;
      return Error{fmt::format("{}:{}: {}", file.string(), lineNumber, problem)};
    }
    group.push_back(std::move(record));
    // Only a full group moves goodEnd, so a player with some variants written is dropped as a
    // whole. With two variants and three lines of 100 bytes, goodEnd is 200 though 300 bytes were
    // read.
    if (group.size() == variants) {
      seen[static_cast<std::size_t>(group.front().player)] = true;
      onPlayer(group);
      group.clear();
      if (goodEnd != nullptr) *goodEnd = offset;
    }
  }
  // A group left half full is an error for a summary, but expected when a run is picked up again.
  if (!group.empty() && !stopAtBadTail) {
    return Error{fmt::format("{}: player {} lacks some of its variants at the end", file.string(), group.front().player)};
  }
  return seen;
}

}  // namespace

// Reads in the strict mode, where a damaged end is an error. A player whose records have a failed
// status still counts as present here; it shows up in the variant's failed count.
Result<RunSummary> SummariseFile(const RunPlan& plan, const std::filesystem::path& playersFile) {
  SummaryBuilder builder(plan);
  auto read = ReadPlayers(plan, playersFile, false, nullptr,
                          [&](const std::vector<PlayerRecord>& group) { builder.AddPlayer(group); });
  if (!read) return Error{read.ErrorMessage()};
  // A summary over fewer players than the run's would read as complete; a missing player is an error.
  const auto missing = std::count(read.Value().begin(), read.Value().end(), false);
  if (missing > 0) {
    return Error{fmt::format("{}: {} of the run's {} players are missing", playersFile.string(), missing, plan.players)};
  }
  return builder.Summary();
}

// Changes the file as well as reading it: what follows the last complete player is cut off, so
// that records appended later start on a fresh line. A true flag marks a player that needs no new
// run.
Result<std::vector<bool>> FinishedPlayers(const RunPlan& plan, const std::filesystem::path& playersFile) {
  std::uintmax_t goodEnd = 0;
  auto read = ReadPlayers(plan, playersFile, true, &goodEnd, [](const std::vector<PlayerRecord>&) {});
  if (!read) return read;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(playersFile, ec);
  // If the size cannot be read, as when there is no file yet, nothing is cut and no error is
  // given.
  if (!ec && size > goodEnd) {
    std::filesystem::resize_file(playersFile, goodEnd, ec);
    if (ec) return Error{fmt::format("{}: cannot drop its cut-off end ({})", playersFile.string(), ec.message())};
  }
  return read;
}

// Statistics are taken in whole units, scaled next and rounded last, so rounding does not build
// up. The interval's ends come from the unrounded mean and half width.
nlohmann::json SummaryJson(const RunSummary& summary) {
  const std::vector<MetricDef>& metrics = Metrics();
  nlohmann::json variants = nlohmann::json::array();
  for (std::size_t v = 0; v < summary.variants.size(); ++v) {
    const VariantSummary& s = summary.variants[v];
    nlohmann::json out{{"name", s.name}, {"players", s.players}, {"failed", s.failed}};
    nlohmann::json byMetric = nlohmann::json::object();
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      const Accumulator& a = s.metrics[m];
      // A revenue mean of 12340 millionths becomes 0.01234 here; for the other metrics the unit is
      // 1.
      const double mean = a.Mean() * metrics[m].unit;
      const double half = a.HalfWidth95() * metrics[m].unit;
      byMetric[std::string(metrics[m].key)] = {
          {"mean", Rounded(mean)},
          {"ci95", {Rounded(mean - half), Rounded(mean + half)}},
          {"p10", Rounded(static_cast<double>(a.Percentile(0.10)) * metrics[m].bucketUnit)},
          {"p50", Rounded(static_cast<double>(a.Percentile(0.50)) * metrics[m].bucketUnit)},
          {"p90", Rounded(static_cast<double>(a.Percentile(0.90)) * metrics[m].bucketUnit)},
      };
    }
    out["metrics"] = std::move(byMetric);
    nlohmann::json retention = nlohmann::json::array();
    for (const Accumulator& day : s.retainedByDay) {
      // The same normal interval as for the metrics. It is not clamped, so with few players its
      // ends can lie outside 0 to 1.
      const double share = day.Mean();
      retention.push_back({{"share", Rounded(share)},
                           {"ci95", {Rounded(share - day.HalfWidth95()), Rounded(share + day.HalfWidth95())}}});
    }
    out["retentionByDay"] = std::move(retention);
    nlohmann::json levels = nlohmann::json::array();
    for (const std::int64_t sum : s.levelByDaySum) {
      // A variant in which all players failed gives 0 instead of a division by zero.
      levels.push_back(Rounded(s.players == 0 ? 0.0 : static_cast<double>(sum) / s.players));
    }
    out["levelByDay"] = std::move(levels);
    nlohmann::json minutes = nlohmann::json::array();
    for (const std::int64_t sum : s.impressionsByMinuteSum) {
      minutes.push_back(Rounded(s.players == 0 ? 0.0 : static_cast<double>(sum) / s.players));
    }
    out["impressionsByMinute"] = std::move(minutes);
    // The first variant is the one compared with, so it gets no "againstFirst".
    if (v > 0) {
      nlohmann::json differences = nlohmann::json::object();
      for (std::size_t m = 0; m < metrics.size(); ++m) {
        const Accumulator& d = s.differences[m];
        const double mean = d.Mean() * metrics[m].unit;
        const double half = d.HalfWidth95() * metrics[m].unit;
        // The player count here is the number of pairs, which can be lower than the variant's own.
        // A difference of 0.3 with half width 0.2 spans 0.1 to 0.5 and is beyond noise; with 0.4
        // it spans -0.1 to 0.7 and is not. A single pair has half width 0, hence the count of at
        // least 2.
        differences[std::string(metrics[m].key)] = {
            {"difference", Rounded(mean)},
            {"ci95", {Rounded(mean - half), Rounded(mean + half)}},
            {"players", d.Count()},
            {"beyondNoise", d.Count() >= 2 && (mean - half > 0 || mean + half < 0)},
        };
      }
      out["againstFirst"] = std::move(differences);
    }
    variants.push_back(std::move(out));
  }
  return nlohmann::json{{"players", summary.players}, {"days", summary.days}, {"seed", summary.seed},
                        {"variants", std::move(variants)}};
}

// Takes its figures straight from the Accumulators, not from SummaryJson, so a change to how one
// is computed must be made in both and in WriteSummary.
std::string SummaryText(const RunSummary& summary) {
  const std::vector<MetricDef>& metrics = Metrics();
  std::string names;
  for (const VariantSummary& s : summary.variants) names += (names.empty() ? "" : ", ") + s.name;
  std::string text = fmt::format("{} players, {} days, seed {}; variants: {}\n", summary.players, summary.days,
                                 summary.seed, names);
  for (const VariantSummary& s : summary.variants) {
    text += fmt::format("\n{}: {} players{}\n", s.name, s.players, s.failed > 0 ? fmt::format(", {} failed", s.failed) : "");
    // The column widths must match those of the metric rows below, or the headings no longer stand
    // over their numbers.
    text += fmt::format("  {:<32}{:>12}  {:<25}{:>10}{:>10}{:>10}\n", "metric", "mean", "95% interval", "p10", "p50", "p90");
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      const Accumulator& a = s.metrics[m];
      const double unit = metrics[m].unit;
      const double mean = a.Mean() * unit;
      const double half = a.HalfWidth95() * unit;
      const double bucket = metrics[m].bucketUnit;
      text += fmt::format("  {:<32}{:>12.4f}  {:<25}{:>10.4f}{:>10.4f}{:>10.4f}\n", metrics[m].label, mean,
                          fmt::format("[{:.4f}, {:.4f}]", mean - half, mean + half),
                          static_cast<double>(a.Percentile(0.10)) * bucket, static_cast<double>(a.Percentile(0.50)) * bucket,
                          static_cast<double>(a.Percentile(0.90)) * bucket);
    }
    text += "  retention by day:";
    for (const Accumulator& day : s.retainedByDay) text += fmt::format(" {:.3f}", day.Mean());
    text += "\n";
  }
  // With one variant there is nothing to compare, and the section is left out.
  if (summary.variants.size() > 1) {
    text += fmt::format("\nAgainst {} (the same players; * marks a difference larger than its noise: its 95% "
                        "interval excludes 0)\n",
                        summary.variants.front().name);
    for (std::size_t v = 1; v < summary.variants.size(); ++v) {
      const VariantSummary& s = summary.variants[v];
      text += fmt::format("\n{} minus {}:\n", s.name, summary.variants.front().name);
      for (std::size_t m = 0; m < metrics.size(); ++m) {
        const Accumulator& d = s.differences[m];
        const double mean = d.Mean() * metrics[m].unit;
        const double half = d.HalfWidth95() * metrics[m].unit;
        // Tested on the unrounded numbers, so a row can carry its mark even when one end of the
        // interval prints as zero.
        const bool beyond = d.Count() >= 2 && (mean - half > 0 || mean + half < 0);
        text += fmt::format("  {:<32}{:>12}  [{}, {}]{}\n", metrics[m].label, Signed(mean), Signed(mean - half),
                            Signed(mean + half), beyond ? " *" : "");
      }
    }
  }
  return text;
}

// Stops at the first write that fails and returns its error; files written before it stay in
// place.
Result<void> WriteSummary(const RunSummary& summary, const std::filesystem::path& outDir) {
  const std::vector<MetricDef>& metrics = Metrics();
  if (auto r = WriteText(outDir / "summary.json", SummaryJson(summary).dump(2) + "\n"); !r) return r;
  if (auto r = WriteText(outDir / "summary.txt", SummaryText(summary)); !r) return r;
  // The headings must keep the order of the values in the row formats below.
  std::string csv = "variant,metric,mean,ci95_low,ci95_high,p10,p50,p90\n";
  std::string differences = "variant,against,metric,difference,ci95_low,ci95_high,players,beyond_noise\n";
  for (std::size_t v = 0; v < summary.variants.size(); ++v) {
    const VariantSummary& s = summary.variants[v];
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      const double unit = metrics[m].unit;
      const double bucket = metrics[m].bucketUnit;
      const Accumulator& a = s.metrics[m];
      const double mean = a.Mean() * unit;
      const double half = a.HalfWidth95() * unit;
      // One row per variant and metric, with fixed six decimals and no quoting, so a name or key
      // must not hold a comma.
      csv += fmt::format("{},{},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f}\n", s.name, metrics[m].key, mean, mean - half,
                         mean + half, static_cast<double>(a.Percentile(0.10)) * bucket,
                         static_cast<double>(a.Percentile(0.50)) * bucket, static_cast<double>(a.Percentile(0.90)) * bucket);
      // The differences are collected in the same pass but written only after the other files.
      if (v > 0) {
        const Accumulator& d = s.differences[m];
        const double diff = d.Mean() * unit;
        const double dhalf = d.HalfWidth95() * unit;
        const bool beyond = d.Count() >= 2 && (diff - dhalf > 0 || diff + dhalf < 0);
        differences += fmt::format("{},{},{},{:.6f},{:.6f},{:.6f},{},{}\n", s.name, summary.variants.front().name,
                                   metrics[m].key, diff, diff - dhalf, diff + dhalf, d.Count(), beyond ? 1 : 0);
      }
    }
  }
  if (auto r = WriteText(outDir / "summary.csv", csv); !r) return r;
  // For a single variant the text would be nothing but its heading, so no file is written.
  if (summary.variants.size() > 1) {
    if (auto r = WriteText(outDir / "differences.csv", differences); !r) return r;
  }
  return {};
}

}  // namespace sixths::sim
