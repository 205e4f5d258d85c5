#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

// The game as a user runs it: autoplay, scripts, and the progress left in the preferences.
class GameRunTest : public ::testing::Test {
 protected:
  ProcessOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data_.Path().string()});
    return RunSixths(args);
  }
  std::string Pref(const std::string& key) {
    auto outcome = Run({"prefs", "get", key});
    if (!outcome.out.empty() && outcome.out.back() == '\n') outcome.out.pop_back();
    return outcome.out;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDirectory data_;
  TempDirectory files_;
};

TEST_F(GameRunTest, AutoplayPrintsOneLinePerGameAndRepeatsWithTheSameSeed) {
  const auto first = Run({"--headless", "--seed", "1", "--autoplay", "20"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 20u) << first.out;
  EXPECT_EQ(lines[0].rfind("game 1: level ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[19].rfind("game 20: level ", 0), 0u) << lines[19];
  EXPECT_EQ(Run({"--headless", "--seed", "1", "--autoplay", "20"}).out, first.out);
  EXPECT_NE(Run({"--headless", "--seed", "2", "--autoplay", "20"}).out, first.out);
  // Autoplay leaves the player's stored progress alone.
  EXPECT_EQ(Run({"prefs", "get", "current_level"}).exitCode, 1);

  const auto unseeded = Run({"--headless", "--autoplay", "1"});
  EXPECT_EQ(unseeded.exitCode, 0);
  EXPECT_NE(unseeded.err.find("autoplay seed "), std::string::npos) << unseeded.err;
}

TEST_F(GameRunTest, StoredScoreAtTheGoalMovesToTheNextLevelInAHeadlessRun) {
  ASSERT_EQ(Run({"prefs", "set", "current_level", "4", "--int"}).exitCode, 0);
  ASSERT_EQ(Run({"prefs", "set", "current_score", "172", "--int"}).exitCode, 0);
  const auto outcome = Run({"--headless", "--seconds", "3"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(Pref("current_level"), "5");
  EXPECT_EQ(Pref("current_score"), "0");
}

TEST_F(GameRunTest, DeveloperKeyQSavesABoardThatRestoresAsItWas) {
  // A returning player: the tutorial would otherwise take only the slots it points at.
  ASSERT_EQ(Run({"prefs", "set", "isTutorialShowed", "1", "--int"}).exitCode, 0);
  const auto play = files_.WriteFile("play.txt",
                                     "wait 0.5\ntap-slot 0\nwait 0.5\ntap-slot 3\nwait 0.5\ntap-slot 3\n"
                                     "wait 0.5\nkey Q\nwait 0.1\n");
  ASSERT_EQ(Run({"--headless", "--seed", "7", "--script", play.string()}).exitCode, 0);
  const std::string saved = Pref("saved_data");
  EXPECT_NE(saved.find("\"slotDatas\":[{\"sliceDatas\":[{"), std::string::npos) << saved;
  const std::string score = Pref("current_score");
  EXPECT_NE(score, "0");

  // Restored at start-up and saved again with nothing played: the same text.
  const auto idle = files_.WriteFile("idle.txt", "wait 0.5\nkey Q\n");
  ASSERT_EQ(Run({"--headless", "--script", idle.string()}).exitCode, 0);
  EXPECT_EQ(Pref("saved_data"), saved);
  EXPECT_EQ(Pref("current_score"), score);
}

TEST_F(GameRunTest, MalformedScriptLineStopsTheRunNamingTheLine) {
  struct Row {
    const char* script;
    const char* where;
  };
  const Row rows[] = {
      {"wait 0.5\ntap-slot 6\n", ":2: "},
      {"click\n", ":1: "},
      {"wait 1\nkey\n", ":2: "},
      {"pause maybe\n", ":1: "},
      {"focus\n", ":1: "},
      {"quit now\n", ":1: "},
      {"# fine\ndance\n", ":2: unknown command \"dance\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const auto file = files_.WriteFile("bad.txt", row.script);
    const auto outcome = Run({"--headless", "--script", file.string()});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(file.string() + row.where), std::string::npos) << outcome.err;
    EXPECT_EQ(Run({"prefs", "get", "current_level"}).exitCode, 1) << "the game must not have run";
  }
  const auto missing = Run({"--headless", "--script", (files_.Path() / "none.txt").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
}

TEST_F(GameRunTest, ScriptCommandsReachTheGame) {
  ASSERT_EQ(Run({"prefs", "set", "isTutorialShowed", "1", "--int"}).exitCode, 0);
  // Escape quits through the quit path (the board is saved); pause and focus are notices.
  const auto file = files_.WriteFile("keys.txt",
                                     "pause on\npause off\nfocus off\nfocus on\nwait 0.5\ntap-slot 2\nwait 0.5\n"
                                     "click Slot4\nwait 0.5\nclick PlayButton\nwait 0.5\nclick PauseButton\n"
                                     "wait 0.5\nclick RateButton\nclick ResumeButton\nwait 0.5\nclick Nothing\n"
                                     "key escape\nwait 100\nquit\n");
  // Seeded: an unseeded run now and then offers a two- or three-sixth piece, which scores more.
  const auto outcome = Run({"--headless", "--seed", "1", "--script", file.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("script: click Nothing: "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.out.find("Application: open URL https://play.google.com/store/apps/details?id=com.tarn.sixths"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(Pref("current_score"), "2");
  EXPECT_NE(Pref("saved_data"), "");

  // Replay from the pause screen: a new game at score 0, saved at the end of the script.
  const auto replay = files_.WriteFile("replay.txt", "wait 0.5\ntap-slot 0\nwait 0.5\nclick PauseButton\nclick ReplayButton\nwait 0.5\n");
  ASSERT_EQ(Run({"--headless", "--seed", "1", "--script", replay.string()}).exitCode, 0);
  EXPECT_EQ(Pref("current_score"), "0");
  EXPECT_EQ(Pref("saved_data").find("{\"sliceDatas\":[{"), std::string::npos) << "the board is empty again";
}

// With the simulated network filling every request, a script line asks for an interstitial: the
// units' lines for load, show and close are logged, and the same seed gives the same ad log.
TEST_F(GameRunTest, ScriptedInterstitialIsShownAndClosedAndTheSeedRepeatsTheAdLog) {
  std::ifstream in(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string config = std::regex_replace(text.str(), std::regex(R"("fillRate": [0-9.]+)"), R"("fillRate": 1)");
  config = std::regex_replace(config, std::regex(R"("displayFailureRate": [0-9.]+)"), R"("displayFailureRate": 0)");
  const auto settings = files_.WriteFile("settings.json", config);
  // A returning player who accepted ads: the initialiser chain starts ads once the VPN gate passes.
  for (const char* key : {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
    ASSERT_EQ(Run({"prefs", "set", key, "1", "--int"}).exitCode, 0);
  }
  const auto script = files_.WriteFile("ad.txt", "wait 5\nad-show interstitial\nwait 2\nad-close\nwait 3\nquit\n");
  const auto adLog = [&] {
    const auto outcome = Run({"--headless", "--seed", "7", "--config", settings.string(), "--script", script.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::string lines;
    for (const std::string& line : Lines(outcome.out)) {
      if (line.rfind("### [ADS]: ", 0) == 0 || line.rfind("[ad-network] ", 0) == 0 || line.rfind("###Spinner", 0) == 0) {
        lines += line + "\n";
      }
    }
    return lines;
  };
  const std::string first = adLog();
  for (const char* expected :
       {"### [ADS]: interstitial : LOAD Inter max\n", "### [ADS]: interstitial : Status changed: loaded\n",
        "### [ADS]: interstitial : Status changed: showing\n", "[ad-network] interstitial inter-main displayed",
        "### [ADS]: interstitial : @@@ HIDDEN ADS AT ", "### [ADS]: interstitial : Closed showing\n"}) {
    EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
  }
  EXPECT_EQ(adLog(), first);

  // The owner's log switch silences the units' lines; the network's own lines stay.
  config = std::regex_replace(config, std::regex(R"("adNetworks": \{\s*"isLog": true)"), R"("adNetworks": { "isLog": false)");
  files_.WriteFile("settings.json", config);
  const std::string quiet = adLog();
  EXPECT_EQ(quiet.find("### [ADS]"), std::string::npos) << quiet;
  EXPECT_NE(quiet.find("[ad-network] interstitial inter-main displayed"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace sixths
