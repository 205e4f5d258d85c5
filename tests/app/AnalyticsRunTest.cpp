// The progress reports and the level-complete events in whole headless runs of the game: autoplay
// completes levels against a development server of the test's own, playing the reward server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class AnalyticsRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(0).Ok()); }

  // The shipped settings with the reward server at the test's server.
  [[nodiscard]] std::string SettingsFile() {
    std::ifstream in(std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "settings.json");
    auto json = nlohmann::json::parse(in);
    json["servers"]["rewardServer"] = server_.BaseUrl();
    json["servers"]["embedded"]["remoteConfigFile"] =
        (std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "remote_config.json").string();
    return files_.WriteFile("settings.json", json.dump()).string();
  }
  ProcessOutcome Autoplay(int games, const std::string& script = "") {
    std::vector<std::string> args = {"--data-dir", data_.Path().string(), "--config", SettingsFile(),
                                     "--headless", "--seed", "3", "--autoplay", std::to_string(games)};
    if (!script.empty()) {
      args.push_back("--script");
      args.push_back(files_.WriteFile("script.txt", script).string());
    }
    return RunSixths(args);
  }
  // The level the last game ended at: autoplay starts at level 1, so one less were completed.
  [[nodiscard]] static int LastLevel(const std::string& out) {
    static const std::regex line(R"(game \d+: level (\d+),)");
    int level = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
      level = std::stoi((*it)[1]);
    }
    return level;
  }
  [[nodiscard]] std::string StoredAdvertisingId() const {
    std::ifstream in(data_.Path() / "advertising_id");
    std::string id;
    std::getline(in, id);
    return id;
  }
  // The "level" parameter of each "level_complete" event in the analytics file, in order.
  [[nodiscard]] std::vector<std::string> LevelCompleteEvents() const {
    std::vector<std::string> levels;
    std::ifstream in(data_.Path() / "analytics" / "firebase_events.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto event = nlohmann::json::parse(line);
      if (event["name"] != "level_complete") continue;
      for (const auto& parameter : event["params"]) {
        if (parameter["name"] == "level") levels.push_back(parameter["value"]);
      }
    }
    return levels;
  }

  DevServer server_;
  TempDirectory data_;
  TempDirectory files_;
};

TEST_F(AnalyticsRunTest, EveryCompletedLevelReachesTheRewardServerOnceInOrderWithTheStoredAdvertisingId) {
  const auto outcome = Autoplay(20);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const int lastLevel = LastLevel(outcome.out);
  ASSERT_GE(lastLevel, 3) << outcome.out;
  const std::string gaid = StoredAdvertisingId();
  ASSERT_FALSE(gaid.empty());

  std::vector<std::string> expected;
  for (int level = 2; level <= lastLevel; ++level) {
    expected.push_back("/games/progress?game_id=com.tarn.sixths&gaid=" + gaid + "&score=" + std::to_string(level) +
                       "&is_new_record=True");
  }
  EXPECT_EQ(server_.AcceptedReports(), expected) << outcome.out;
  EXPECT_EQ(server_.ProgressReports().size(), expected.size());
}

TEST_F(AnalyticsRunTest, LevelCompleteEventsReachTheAnalyticsFileOnlyWithAnalyticsConsent) {
  struct Row {
    const char* name;
    std::string script;
    bool given;
  };
  // The panel opens once its texts are downloaded, a number of frames that depends on the machine's
  // load; the answer is tried again later (a second try after the panel closed only writes a script
  // warning). Autoplay is still in its first game (over 200 turns, one a frame) by the last try.
  const auto answer = [](const std::string& steps) {
    std::string script;
    for (const char* wait : {"5", "10", "15"}) script += std::string("wait ") + wait + "\n" + steps;
    return script;
  };
  const Row rows[] = {
      {"refused", answer("toggle AnalyticsToggle\nclick AcceptButton\n"), false},
      {"given", answer("click AcceptButton\n"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(data_.Path() / "analytics");
    const auto outcome = Autoplay(3, row.script);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // One of the tries met the panel (autoplay keeps the game's log to itself; the misses are warned).
    ASSERT_LT(Count(outcome.err, "script: click AcceptButton: no active object has this name"), 3) << outcome.err;
    if (!row.given) {
      ASSERT_LT(Count(outcome.err, "script: toggle AnalyticsToggle: no active switch"), 3) << outcome.err;
    }
    const int lastLevel = LastLevel(outcome.out);
    ASSERT_GE(lastLevel, 2) << outcome.out;
    std::vector<std::string> expected;
    if (row.given) {
      for (int level = 1; level < lastLevel; ++level) expected.push_back(std::to_string(level));
    }
    EXPECT_EQ(LevelCompleteEvents(), expected);
  }
}

}  // namespace
}  // namespace sixths
