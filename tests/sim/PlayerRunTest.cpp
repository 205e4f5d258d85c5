#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "sim/PlayerRun.h"
#include "sim/PlayerRunDetail.h"

namespace sixths::sim {
namespace {

class PlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("sixths-playerrun-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    Engine::Reset();
    std::filesystem::remove_all(root_);
  }

  // A fresh data directory for every run.
  PlayerRunInput Input(std::uint64_t seed, int player, int days) {
    PlayerRunInput in;
    in.seedBase = seed;
    in.playerIndex = player;
    in.days = days;
    in.variant = "baseline";
    in.settingsFile = Settings::DefaultFile().Value();
    in.dataDir = root_ / ("run" + std::to_string(runs_++));
    std::filesystem::create_directories(in.dataDir);
    return in;
  }

  std::filesystem::path root_;
  int runs_ = 0;
};

// Skipping idle frames must not change anything a player did: whole records and every impression
// (with its frame and time) of a few players with ads, consent and their sessions, compared with the
// same players stepped frame by frame.
TEST_F(PlayerRunTest, SkippingIdleFramesGivesTheRecordsAndAdEventsOfSteppingEveryFrame) {
  int capsHit = 0;
  for (const int player : {0, 1, 2}) {
    PlayerRunInput in = Input(11, player, 2);
    in.model.churnPerDay = 0.0;
    in.model.sessionMinutes = 4.0;
    in.model.leaveAfterAd = 0.2;
    // Some refuse consent, some take the continue offer; the daily cap of interstitials is reached.
    in.model.acceptConsent = 0.5;
    in.remoteOverrides = {{"adShowCap_inter-main", 3}};
    PlayerRunDetail skipped;
    const PlayerRecord fast = RunPlayer(in, &skipped);
    PlayerRunInput every = in;
    every.stepEveryFrame = true;
    every.dataDir = Input(11, player, 2).dataDir;
    PlayerRunDetail stepped;
    const PlayerRecord slow = RunPlayer(every, &stepped);
    ASSERT_EQ(fast.status, "ok") << skipped.failure;
    EXPECT_EQ(ToJson(fast).dump(), ToJson(slow).dump()) << "player " << player;
    EXPECT_EQ(skipped.adLog, stepped.adLog) << "player " << player;
    // The comparison means something: ads were shown, and most frames were skipped.
    EXPECT_TRUE(fast.impressions.contains("interstitial")) << ToJson(fast).dump();
    EXPECT_TRUE(fast.consentAsked);
    EXPECT_EQ(stepped.framesSkipped, 0);
    EXPECT_GT(skipped.framesSkipped, skipped.framesStepped);
    capsHit += fast.capsHit;
  }
  EXPECT_GT(capsHit, 0);
}

TEST_F(PlayerRunTest, TheSameInputGivesTheSameRecordAndDifferentPlayersDiffer) {
  // Another player in between: nothing one player leaves in the process reaches the next one, so a
  // worker's records do not depend on which players it played before.
  PlayerRunInput in = Input(5, 3, 2);
  const PlayerRecord first = RunPlayer(in);
  const PlayerRecord other = RunPlayer(Input(5, 4, 2));
  in.dataDir = Input(5, 3, 2).dataDir;
  const PlayerRecord again = RunPlayer(in);
  EXPECT_EQ(ToJson(first).dump(), ToJson(again).dump());
  EXPECT_NE(ToJson(first).dump(), ToJson(other).dump());
  EXPECT_EQ(first.levelByDay.size(), 2u);
}

// The model's answers reach the kit through the game: refused consent is stored as refused, a
// tunnel meets the valid-user check, a player without network sees no ad fill, churn ends the days.
TEST_F(PlayerRunTest, TheModelsAnswersAndNetworkShowInTheRecord) {
  PlayerRunInput refuse = Input(3, 0, 1);
  refuse.model.acceptConsent = 0.0;
  const PlayerRecord refused = RunPlayer(refuse);
  EXPECT_TRUE(refused.consentAsked);
  EXPECT_FALSE(refused.consentAds);
  EXPECT_FALSE(refused.consentAnalytics);

  PlayerRunInput accept = Input(3, 0, 1);
  accept.model.acceptConsent = 1.0;
  const PlayerRecord accepted = RunPlayer(accept);
  EXPECT_TRUE(accepted.consentAds);
  EXPECT_TRUE(accepted.consentAnalytics);

  PlayerRunInput tunnel = Input(3, 1, 1);
  tunnel.model.tunnelShare = 1.0;
  const PlayerRecord valid = RunPlayer(tunnel);
  EXPECT_EQ(valid.status, "ok");
  EXPECT_EQ(valid.validUser, "valid");

  PlayerRunInput offline = Input(3, 2, 1);
  offline.model.offlineShare = 1.0;
  const PlayerRecord unreached = RunPlayer(offline);
  EXPECT_EQ(unreached.status, "ok");
  EXPECT_TRUE(unreached.impressions.empty()) << ToJson(unreached).dump();
  EXPECT_EQ(unreached.revenue, 0.0);

  PlayerRunInput leaving = Input(3, 3, 5);
  leaving.model.churnPerDay = 1.0;
  const PlayerRecord left = RunPlayer(leaving);
  EXPECT_EQ(left.daysPlayed, 1);
  EXPECT_EQ(left.levelByDay.size(), 5u);
}

// A variant's remote values come to the game the real way: served by the embedded server, fetched
// by the remote configuration and active in the game (its stored state says so), on the simulated
// date of the player's first day, not on the machine's.
TEST_F(PlayerRunTest, RemoteOverridesAreFetchedByTheGameOnTheSimulatedDate) {
  PlayerRunInput in = Input(9, 0, 1);
  in.remoteOverrides = {{"inter_delay", 45}, {"is_hint_allowed", "false"}};
  const PlayerRecord record = RunPlayer(in);
  ASSERT_EQ(record.status, "ok");
  std::ifstream file(in.dataDir / "remote_config_state.json");
  const nlohmann::json state = nlohmann::json::parse(file);
  EXPECT_EQ(state["active"]["inter_delay"], "45");
  EXPECT_EQ(state["active"]["is_hint_allowed"], "false");
  EXPECT_EQ(state["active"]["rewarded_count_1"], "2");  // the shipped values stay
  const std::int64_t firstDay = DateTime::UNIX_EPOCH_TICKS + 1767571200LL * DateTime::TICKS_PER_SECOND;
  EXPECT_GE(state["fetchTime"].get<std::int64_t>(), firstDay);
  EXPECT_LT(state["fetchTime"].get<std::int64_t>(), firstDay + DateTime::TICKS_PER_DAY);
}

// The daily cap counts on the simulated date: one interstitial a day however many sessions, the
// refused shows counted, and the counter starting again on the next day.
TEST_F(PlayerRunTest, TheDailyCapHoldsPerSimulatedDayAcrossRestarts) {
  PlayerRunInput in = Input(21, 0, 3);
  in.model.churnPerDay = 0.0;
  in.model.sessionsPerDay = 3.0;
  in.model.leaveAfterAd = 0.0;
  in.remoteOverrides = {{"adShowCap_inter-main", 1}};
  const PlayerRecord record = RunPlayer(in);
  ASSERT_EQ(record.status, "ok");
  int interstitials = 0;
  for (const auto& [placement, count] : record.impressions.at("interstitial")) interstitials += count;
  EXPECT_EQ(record.daysPlayed, 3);
  EXPECT_EQ(interstitials, record.daysPlayed) << ToJson(record).dump();
  EXPECT_GT(record.capsHit, 0);
}

}  // namespace
}  // namespace sixths::sim
