/*
 * Fills a record with a distinctive value per field, writes it as one JSON line and reads it back
 * field by field, then damages the JSON one key at a time and expects the reader to throw. The
 * reader thus has no silent defaults: a key that is absent or has the wrong type is an error.
 */
#include <gtest/gtest.h>

#include "sim/PlayerRun.h"

namespace sixths::sim {
namespace {

// Values are picked so that a narrowed, rounded or swapped field shows up in the comparison.
PlayerRecord FullRecord() {
  PlayerRecord r;
  r.variant = "short-delay";
  r.player = 1234;
  r.seed = 18446744073709551557ULL;  // above 2^63: must survive as an unsigned number
  r.status = "failed";
  r.daysPlayed = 5;
  r.sessions = 14;
  r.levels = 9;
  // Above 2147483647, the largest 32-bit signed value, so a reader that narrows turns to int
  // fails.
  r.turns = 3000000000L;
  r.impressions = {{"interstitial", {{"pause", 3}, {"level_change", 7}}}, {"rewarded", {{"continue", 2}}}};
  r.revenue = 0.1 + 0.2;  // not exactly representable in decimal: the text must round-trip the bits
  r.capsHit = 2;
  r.consentAsked = true;
  r.consentAds = true;
  // Differs from consentAds, so swapping the two consent answers is noticed.
  r.consentAnalytics = false;
  r.validUser = "not_valid";
  r.continues = 3;
  r.reviewShown = true;
  r.levelByDay = {1, 3, 5, 5, 9, 9, 9};
  r.impressionsByMinute = {0, 2, 1, 0, 4};
  return r;
}

TEST(PlayerRecordTest, EveryFieldSurvivesAJsonLine) {
  const PlayerRecord r = FullRecord();
  const std::string line = ToJson(r).dump();
  // One record must stay on one line, since players.jsonl is read line by line.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const PlayerRecord back = PlayerRecordFromJson(nlohmann::json::parse(line));
  EXPECT_EQ(back.variant, r.variant);
  EXPECT_EQ(back.player, r.player);
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.status, r.status);
  EXPECT_EQ(back.daysPlayed, r.daysPlayed);
  EXPECT_EQ(back.sessions, r.sessions);
  EXPECT_EQ(back.levels, r.levels);
  EXPECT_EQ(back.turns, r.turns);
  EXPECT_EQ(back.impressions, r.impressions);
  // Exact equality on purpose: 0.1 + 0.2 is not the same double as 0.3, so shortened text would
  // fail here.
  EXPECT_EQ(back.revenue, r.revenue);
  EXPECT_EQ(back.capsHit, r.capsHit);
  EXPECT_EQ(back.consentAsked, r.consentAsked);
  EXPECT_EQ(back.consentAds, r.consentAds);
  EXPECT_EQ(back.consentAnalytics, r.consentAnalytics);
  EXPECT_EQ(back.validUser, r.validUser);
  EXPECT_EQ(back.continues, r.continues);
  EXPECT_EQ(back.reviewShown, r.reviewShown);
  EXPECT_EQ(back.levelByDay, r.levelByDay);
  EXPECT_EQ(back.impressionsByMinute, r.impressionsByMinute);
  // Written again, the record reads as the same line: nothing is lost or reordered.
  EXPECT_EQ(ToJson(back).dump(), line);
}

TEST(PlayerRecordTest, ALineMissingAKeyOrOfTheWrongTypeIsRefused) {
  const nlohmann::json full = ToJson(FullRecord());
  for (const auto& [key, value] : full.items()) {
    SCOPED_TRACE(key);
    nlohmann::json missing = full;
    missing.erase(key);
    EXPECT_ANY_THROW(PlayerRecordFromJson(missing));
    nlohmann::json wrong = full;
    // An array holding a string fits none of the fields: not a number, text, flag or impressions
    // object, and not a list of numbers either.
    wrong[key] = nlohmann::json::array({"x"});
    EXPECT_ANY_THROW(PlayerRecordFromJson(wrong));
  }
  EXPECT_ANY_THROW(PlayerRecordFromJson(nlohmann::json::array()));
}

}  // namespace
}  // namespace sixths::sim
