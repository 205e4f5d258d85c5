/*
 * Tests the statistics from the bottom up: the accumulator's numbers against hand-worked values,
 * then a whole summary built from made-up players, then the reading of a players file. A player is
 * handed over as a group with one record per variant, in the order of the plan, so that variants
 * are compared on the same players. Groups may arrive in any order and must give the same output
 * to the last digit, while a file that lacks, repeats or splits a group is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "sim/Summary.h"
#include "support/TempDirectory.h"

namespace sixths::sim {
namespace {

TEST(SummaryTest, AccumulatorMeanIntervalAndPercentiles) {
  Accumulator a;
  for (const std::int64_t v : {4, 1, 3, 2}) a.Add(v, v);
  EXPECT_DOUBLE_EQ(a.Mean(), 2.5);
  // Sample standard deviation 1.29099; 1.96 * sd / sqrt(4).
  EXPECT_NEAR(a.HalfWidth95(), 1.959964 * 1.2909944 / 2, 1e-6);
  // With the sorted values 1, 2, 3, 4 a percentile is one of the values, not a point between two:
  // 0.50 gives 2 rather than 2.5, and 0.90 gives 4.
  EXPECT_EQ(a.Percentile(0.10), 1);
  EXPECT_EQ(a.Percentile(0.50), 2);
  EXPECT_EQ(a.Percentile(0.90), 4);

  Accumulator constant;
  for (int i = 0; i < 5; ++i) constant.Add(7, 7);
  EXPECT_EQ(constant.HalfWidth95(), 0.0);
  // Without values the mean and percentiles are 0, so a variant with no finished players needs no
  // special case here.
  EXPECT_EQ(Accumulator().Mean(), 0.0);
  EXPECT_EQ(Accumulator().Percentile(0.5), 0);

  // Large values whose squares pass 64 bits keep an exact variance.
  Accumulator big;
  // The mean is 3000000000001 and both values lie 1 away from it, so the sample variance is 2 and
  // the half width 1.959964. The squares are near 9e24, where a double cannot resolve a difference
  // of 2.
  for (const std::int64_t v : {3'000'000'000'000LL, 3'000'000'000'002LL}) big.Add(v, 0);
  EXPECT_NEAR(big.HalfWidth95(), 1.959964 * std::sqrt(2.0) / std::sqrt(2.0), 1e-5);
}

RunPlan TwoVariantPlan(int players) {
  RunPlan plan;
  plan.players = players;
  plan.days = 3;
  plan.seed = 5;
  plan.variants = {Variant{"a", nlohmann::json::object(), {}}, Variant{"b", nlohmann::json::object(), {}}};
  return plan;
}

// Returns one player's group in plan order. The generator is shared by reference, so the players
// have to be made in index order to be reproducible.
std::vector<PlayerRecord> Player(int index, std::mt19937& rng) {
  std::vector<PlayerRecord> group;
  for (const char* name : {"a", "b"}) {
    PlayerRecord r;
    r.variant = name;
    r.player = index;
    r.revenue = std::uniform_real_distribution<double>(0.0, 0.3)(rng);
    // Levels and days depend on the index alone, so both variants agree on them and the expected
    // shares can be worked out by hand.
    r.levels = 1 + index % 7;
    r.daysPlayed = 1 + index % 3;
    // Draws 0 to 4 for a and 2 to 6 for b.
    r.impressions["interstitial"]["pause"] = static_cast<int>(rng() % 5) + (name[0] == 'b' ? 2 : 0);
    r.levelByDay = {1, 2, r.levels};
    r.impressionsByMinute = {1, 0, 2};
    group.push_back(r);
  }
  return group;
}

TEST(SummaryTest, TheSummaryDoesNotDependOnTheOrderPlayersFinishIn) {
  const RunPlan plan = TwoVariantPlan(300);
  std::mt19937 rng(3);
  std::vector<std::vector<PlayerRecord>> players;
  for (int i = 0; i < plan.players; ++i) players.push_back(Player(i, rng));
  // Set before the shuffle, while position 17 is still player 17. Only the record of b fails; that
  // of a stays valid.
  players[17][1].status = "failed";

  SummaryBuilder inOrder(plan);
  for (const auto& group : players) inOrder.AddPlayer(group);
  std::shuffle(players.begin(), players.end(), std::mt19937(11));
  SummaryBuilder shuffled(plan);
  for (const auto& group : players) shuffled.AddPlayer(group);

  // Sums of doubles can change in their last digits with the order of adding, so equal text
  // demands totals that do not depend on it.
  const std::string expected = SummaryJson(inOrder.Summary()).dump();
  EXPECT_EQ(SummaryJson(shuffled.Summary()).dump(), expected);
  EXPECT_EQ(SummaryText(shuffled.Summary()), SummaryText(inOrder.Summary()));

  const nlohmann::json j = SummaryJson(inOrder.Summary());
  EXPECT_EQ(j["variants"][1]["players"], 299);
  EXPECT_EQ(j["variants"][1]["failed"], 1);
  // b shows two more interstitials to every player than a: far beyond the noise; levels are the same.
  const nlohmann::json& against = j["variants"][1]["againstFirst"];
  // The comparison is made in pairs, so player 17 drops out of it although its record for a is
  // good.
  EXPECT_EQ(against["interstitials"]["players"], 299);
  EXPECT_TRUE(against["interstitials"]["beyondNoise"]);
  EXPECT_FALSE(against["levels"]["beyondNoise"]);
  EXPECT_EQ(against["levels"]["difference"], 0.0);
  // Retention: every player played day 1; two thirds a second day, a third a third day.
  EXPECT_EQ(j["variants"][0]["retentionByDay"][0]["share"], 1.0);
  // Of the 300 players 100 each play 1, 2 and 3 days, so 200 reach the second day. Variant a still
  // counts player 17: without it the share would be 199 / 299, outside the tolerance.
  EXPECT_NEAR(j["variants"][0]["retentionByDay"][1]["share"].get<double>(), 2.0 / 3, 1e-6);
  EXPECT_NEAR(j["variants"][0]["retentionByDay"][2]["share"].get<double>(), 1.0 / 3, 1e-6);
  // Means per player: each record has 1, 0 and 2 impressions in its first three minutes.
  EXPECT_EQ(j["variants"][0]["impressionsByMinute"], nlohmann::json::parse("[1.0, 0.0, 2.0]"));
}

// A record with default values, ended by the newline that separates the records in the file.
std::string Line(const char* variant, int player) {
  PlayerRecord r;
  r.variant = variant;
  r.player = player;
  return ToJson(r).dump() + "\n";
}

TEST(SummaryTest, APlayersFileThatLosesOrMixesPlayersIsRefused) {
  const RunPlan plan = TwoVariantPlan(2);
  const TempDirectory dir;
  struct Row {
    std::string text;
    std::string message;  // empty: accepted
  };
  // The first row shows that players may come in any order as long as each one's variants stand
  // together. The number in a message is the line where the trouble is noticed: a repeated player
  // or one outside the plan at the first line of its group, a broken group at the line that stands
  // where variant b was due. Gaps that show only once the file has been read are reported without
  // a line in these rows.
  const Row rows[] = {
      {Line("a", 1) + Line("b", 1) + Line("a", 0) + Line("b", 0), ""},
      {Line("a", 1) + Line("b", 1), "1 of the run's 2 players are missing"},
      {Line("a", 1) + Line("b", 1) + Line("a", 1) + Line("b", 1), ":3: player 1 appears twice"},
      {Line("a", 1) + Line("a", 0), ":2: expected variant 'b' of player 1 here"},
      {Line("a", 1) + Line("b", 0), ":2: expected variant 'b' of player 1 here"},
      {Line("a", 0) + Line("b", 0) + Line("a", 5) + Line("b", 5), ":3: player 5 is not one of the run's 2"},
      {Line("a", 0) + Line("b", 0) + "{\"variant\": \"a\"}\n", ":3: not a player record"},
      {Line("a", 0) + Line("b", 0) + Line("a", 1), "player 1 lacks some of its variants at the end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Each row writes the same file name again, so the summary has to be taken before the next
    // row.
    const auto file = dir.WriteFile("players.jsonl", row.text);
    auto summary = SummariseFile(plan, file);
    if (row.message.empty()) {
      ASSERT_TRUE(summary) << summary.ErrorMessage();
      EXPECT_EQ(summary.Value().variants[1].players, 2);
    } else {
      ASSERT_FALSE(summary);
      EXPECT_NE(summary.ErrorMessage().find(row.message), std::string::npos) << summary.ErrorMessage();
    }
  }
}

}  // namespace
}  // namespace sixths::sim
