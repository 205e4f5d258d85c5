// A whole headless session with every ad filled: a level change brings an interstitial, running out
// of moves brings another and the continue offer, and the continue's rewarded video, watched to its
// end, grants the reward and keeps the game. The same seed replays the same log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

std::string FilledAdsConfig() {
  std::ifstream in(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string config = std::regex_replace(text.str(), std::regex(R"("fillRate": [0-9.]+)"), R"("fillRate": 1)");
  return std::regex_replace(config, std::regex(R"("displayFailureRate": [0-9.]+)"), R"("displayFailureRate": 0)");
}

TEST(GameAdsRunTest, LevelChangeInterstitialThenAContinueWatchedToTheReward) {
  TempDirectory files;
  const auto settings = files.WriteFile("settings.json", FilledAdsConfig());
  // One point short of level 1's goal, the tutorial seen: the first piece completes the level.
  const auto script = files.WriteFile("session.txt",
                                      "wait 4\ntap-slot 0\nwait 2.5\nad-skip\nwait 3\nkey o\nwait 1.5\nad-skip\n"
                                      "wait 0.5\nclick ContinueButton\nwait 1\nad-skip\nwait 1\nquit\n");
  const auto session = [&] {
    TempDirectory data;
    const auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {"--data-dir", data.Path().string()});
      return RunSixths(args);
    };
    EXPECT_EQ(run({"prefs", "set", "current_score", "99", "--int"}).exitCode, 0);
    EXPECT_EQ(run({"prefs", "set", "isTutorialShowed", "1", "--int"}).exitCode, 0);
    // A returning player who accepted ads: the initialiser chain starts ads once the VPN gate passes.
    for (const char* key : {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
      EXPECT_EQ(run({"prefs", "set", key, "1", "--int"}).exitCode, 0);
    }
    const auto outcome = run({"--headless", "--seed", "5", "--config", settings.string(), "--script", script.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(run({"prefs", "get", "current_level"}).out, "2\n");
    // The ads' lines and the game's pause lines (the remote configuration's fetch runs on its own
    // thread and has its own timing).
    std::string lines;
    std::istringstream in(outcome.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("### [ADS]: ", 0) == 0 || line.rfind("[ad-network] ", 0) == 0 || line == "On Application Pause") {
        lines += line + "\n";
      }
    }
    return lines;
  };
  const std::string first = session();
  std::vector<std::string> expected = {
      "### [ADS]: Show Interstitial ...",                 // the level change
      "[ad-network] interstitial inter-main displayed",
      "[ad-network] interstitial inter-main hidden",
      "### [ADS]: Show Interstitial ...",                 // out of moves
      "[ad-network] interstitial inter-main displayed",
      "### [ADS]: Show RewardedVideo...",                 // the Continue button
      "[ad-network] rewarded rewarded-main displayed",
      "[ad-network] rewarded rewarded-main granted 1 coins",
      "### [ADS]: rewarded : Rewarded rewarded-main  rewarded-main True",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = first.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << first;
    at = found + line.size();
  }
  EXPECT_EQ(session(), first);
}

}  // namespace
}  // namespace sixths
