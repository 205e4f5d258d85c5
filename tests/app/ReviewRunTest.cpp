// Headless runs of the game asking a player for a store review: the shipped settings with the review
// allowed at once and after two clearing landings, no interstitials, the consent answered and a
// script that plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class ReviewRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
    std::stringstream text;
    text << in.rdbuf();
    // regex_replace hands back its input unchanged when nothing matches, so the comparison below
    // catches a settings file whose fields were renamed, reordered or spaced differently.
    std::string config =
        std::regex_replace(text.str(), std::regex(R"("showAfterEventCounted": [0-9]+, "secondsToNextShowing": [0-9]+)"),
                           R"("showAfterEventCounted": 2, "secondsToNextShowing": 0)");
    ASSERT_NE(config, text.str()) << "the shipped rate-us fields were not found";
    // No interstitials: a test ad would cover the game and take the script's taps.
    config = std::regex_replace(config, std::regex(R"("interstitial": "[^"]*")"), R"("interstitial": "")");
    settings_ = files_.WriteFile("settings.json", config);
  }

  // Accepts the consent, starts playing and taps the slots in turn for a while (a tap the piece does
  // not fit bounces), then answers the review card with `answer`.
  ProcessOutcome Play(const std::string& answer) {
    // The waits after the clicks give each screen time to change before the next command. The
    // slots are tapped as 0, 1, 2, 3, 4, 5, 0 and so on; 150 taps at 0.6 seconds each make 90
    // seconds of script time. The answer comes only after the last tap.
    std::string script = "wait 3\nclick AcceptButton\nwait 0.6\nclick PlayButton\nwait 0.6\n";
    for (int i = 0; i < TAPS; ++i) script += "tap-slot " + std::to_string(i % 6) + "\nwait 0.6\n";
    script += "wait 1\n" + answer + "\nwait 1\nquit\n";
    const auto file = files_.WriteFile("play.txt", script);
    return RunSixths({"--data-dir", data_.Path().string(), "--headless", "--seed", "3", "--config", settings_.string(),
                      "--script", file.string()});
  }

  // Keeps the output's order, which the tests rely on when they compare positions or whole lists.
  // The prefix must stand at the very start of a line.
  static std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }
  // Compares whole lines, unlike Lines, so a longer line that merely begins with the same words is
  // not counted.
  static long Count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }

  static constexpr int TAPS = 150;
  // Shared by every run within one test, so what one run stores is there for the next. Each test
  // has its own, and so begins as a fresh player.
  TempDirectory data_;
  TempDirectory files_;
  // Play passes this path on each call. A test changes the settings by writing settings.json again
  // under the same name before it plays.
  std::filesystem::path settings_;
};

TEST_F(ReviewRunTest, AChosenPlayerSeesTheCardOnceAfterTheRequiredMatchesAndNeverAgain) {
  const auto first = Play("review-card 5");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto rateUs = Lines(first.out, "### [RateUsPopup]: ");
  // Asked at the second clearing landing, not the first.
  const auto second = std::find(rateUs.begin(), rateUs.end(), "### [RateUsPopup]: counted 2 events");
  const auto shown = std::find(rateUs.begin(), rateUs.end(), "### [RateUsPopup]: Show Review");
  ASSERT_NE(second, rateUs.end()) << first.out;
  ASSERT_NE(shown, rateUs.end()) << first.out;
  EXPECT_LT(second, shown);
  EXPECT_EQ(Count(rateUs, "### [RateUsPopup]: Show Review"), 1);
  EXPECT_EQ(Lines(first.out, "### [RateUsPopup]: User RateUs percent is ").size(), 1u);
  // The whole conversation in order, from both the game's side and the store's side.
  const std::vector<std::string> flow{"###inapprew SHOW...",
                                      "[InAppReview] request granted (1)",
                                      "[InAppReview] card shown",
                                      "[InAppReview] card submitted 5 star(s)",
                                      "###inapprew operation isDone:True isSuccessful:True",
                                      "###inapprew Show DONE"};
  // The two prefixes are gathered in one pass because two calls to Lines would lose how their
  // lines interleave. Comparing the full list also fails on an extra or repeated line.
  std::vector<std::string> ordered;
  std::istringstream in(first.out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("###inapprew") || line.starts_with("[InAppReview] ")) ordered.push_back(line);
  }
  EXPECT_EQ(ordered, flow);
  // Written in the data directory, so it outlasts the run.
  EXPECT_TRUE(std::filesystem::exists(data_.Path() / "review_quota.txt"));

  // The next run: every clearing is counted and stops at the stored answer; no card comes.
  const auto again = Play("review-card 5");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const auto later = Lines(again.out, "### [RateUsPopup]: ");
  EXPECT_GE(Count(later, "### [RateUsPopup]: Already rated"), 1) << again.out;
  EXPECT_EQ(Count(later, "### [RateUsPopup]: Show Review"), 0);
  EXPECT_TRUE(Lines(again.out, "[InAppReview] ").empty());
  EXPECT_TRUE(Lines(again.out, "### [RateUsPopup]: User RateUs percent is ").empty()) << "rolled again";
  // With no card to answer, the script command reports its failure on the error stream, and the
  // game still exits with 0 as asserted above.
  EXPECT_NE(again.err.find("script: review-card 5: no review card on screen"), std::string::npos) << again.err;
}

TEST_F(ReviewRunTest, AStoreThatIsMissingEndsTheFlowWithOneErrorAndThePlayerStaysAsked) {
  std::ifstream in(settings_);
  std::stringstream text;
  text << in.rdbuf();
  // Replaces the file SetUp wrote, starting from its contents so that the lowered event count
  // stays in force.
  files_.WriteFile("settings.json", std::regex_replace(text.str(), std::regex(R"("requestResult": "NoError")"),
                                                       R"("requestResult": "StoreNotFound")"));
  const auto outcome = Play("review-card not-now");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(Lines(outcome.out, "### [RateUsPopup]: Show Review").size(), 1u) << outcome.out;
  // This prefix covers a card being shown, submitted or closed, so none of these may occur.
  EXPECT_TRUE(Lines(outcome.out, "[InAppReview] card").empty());
  // Both streams are joined, so the check does not depend on which one carries the error.
  const std::string all = outcome.out + outcome.err;
  EXPECT_NE(all.find("###inapprew ERR StoreNotFound"), std::string::npos) << all;
  EXPECT_EQ(all.find("###inapprew Show DONE"), std::string::npos);
  // Read by a separate process after the game has exited, so the value must have reached the disk.
  // It is 1 although no card came up: the failed request still uses up the asking.
  const auto stored = RunSixths({"--data-dir", data_.Path().string(), "prefs", "get", "rateReview_alreadyRated"});
  EXPECT_EQ(stored.out, "1\n");
}

TEST_F(ReviewRunTest, TheBackKeyClosesTheCardWithoutRatingAndTheFlowEndsAsAfterAnAnswer) {
  // Asked by the start trigger two seconds in (its check counts one event), before any play.
  std::ifstream in(settings_);
  std::stringstream text;
  text << in.rdbuf();
  // The start trigger counts a single event, so the threshold has to come down from 2 to 1 or the
  // card would not be asked for. The second pattern looks for exactly the 2 that SetUp put there.
  std::string config = std::regex_replace(text.str(), std::regex(R"("isTriggerOnStart": false, "isDebug": false)"),
                                          R"("isTriggerOnStart": true, "isDebug": true)");
  config = std::regex_replace(config, std::regex(R"("showAfterEventCounted": 2)"), R"("showAfterEventCounted": 1)");
  ASSERT_NE(config, text.str());
  files_.WriteFile("settings.json", config);
  // Three seconds leave the trigger at two seconds time to bring up the card before the key is
  // pressed. Play is not used because its taps would count further events.
  const auto script = files_.WriteFile("back.txt", "wait 3\nkey backspace\nwait 1\nquit\n");
  const auto outcome = RunSixths({"--data-dir", data_.Path().string(), "--headless", "--seed", "3", "--config",
                                  settings_.string(), "--script", script.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // The exact list also rules out a submitted line: closing with the key must not pass for a
  // rating.
  EXPECT_EQ(Lines(outcome.out, "[InAppReview] card"),
            (std::vector<std::string>{"[InAppReview] card shown", "[InAppReview] card closed without rating"}))
      << outcome.out;
  EXPECT_EQ(Lines(outcome.out, "###inapprew Show DONE").size(), 1u);
}

}  // namespace
}  // namespace sixths
