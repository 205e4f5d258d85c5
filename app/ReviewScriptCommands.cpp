/*
 * Registers one command whose single word selects between two actions on the review card: closing
 * it, or choosing stars and submitting. The word is checked when the script loads; whether a card
 * is on screen can be known only when the action runs, so that is tested then and logged. `review`
 * is captured by reference and must outlive the runner's commands.
 */
#include "app/ReviewScriptCommands.h"

#include <fmt/format.h>

#include <string>

#include "platform/engine/Debug.h"

namespace sixths {

void ReviewScriptCommands::Register(ScriptRunner& runner, DesktopInAppReview& review) {
  runner.Register(CARD, [&review](const ScriptRunner::Arguments& args) {
    const std::string usage =
        fmt::format("{} needs a number of stars from 1 to {}, or {}", CARD, DesktopInAppReview::MAX_STARS, NOT_NOW);
    if (args.words.size() != 1) return ScriptRunner::Parsed::Error(usage);
    const std::string& word = args.words[0];
    // Tested before the number, since ParseInt would refuse this word.
    if (word == NOT_NOW) {
      return ScriptRunner::Parsed::Run([&review] {
        if (review.NotNow() == DesktopInAppReview::AnswerResult::NoCard) {
          Debug::LogError(fmt::format("script: {} {}: no review card on screen", CARD, NOT_NOW));
        }
      });
    }
    const auto stars = ScriptRunner::ParseInt(word, 1, DesktopInAppReview::MAX_STARS);
    if (!stars) return ScriptRunner::Parsed::Error(usage);
    return ScriptRunner::Parsed::Run([&review, stars = *stars] {
      // Selecting doubles as the test for a card: with none, the return skips Submit.
      if (review.SelectStars(stars) == DesktopInAppReview::AnswerResult::NoCard) {
        Debug::LogError(fmt::format("script: {} {}: no review card on screen", CARD, stars));
        return;
      }
      (void)review.Submit();
    });
  });
}

}  // namespace sixths
