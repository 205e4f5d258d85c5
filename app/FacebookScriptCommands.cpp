/*
 * Registers one script command that answers a waiting login. The word is checked when the command
 * is parsed, while the SDK is looked up and answered only when the command runs.
 */
#include "app/FacebookScriptCommands.h"

#include <fmt/format.h>

#include <memory>

#include "platform/engine/Debug.h"
#include "platform/sdk/DesktopFacebookSdk.h"

namespace sixths {

void FacebookScriptCommands::Register(ScriptRunner& runner) {
  runner.Register(LOGIN, [](const ScriptRunner::Arguments& args) {
    using Outcome = DesktopFacebookSdk::LoginOutcome;
    const auto answer = args.words.size() == 1 ? DesktopFacebookSdk::OutcomeFromName(args.words[0]) : std::nullopt;
    // Ask is refused along with unknown names, because it isn't one of the three answers.
    if (!answer || *answer == Outcome::Ask) {
      return ScriptRunner::Parsed::Error(fmt::format("{} needs one answer: accept, cancel or error", LOGIN));
    }
    return ScriptRunner::Parsed::Run([answer = *answer] {
      const std::string command = fmt::format("{} {}", LOGIN, DesktopFacebookSdk::OutcomeName(answer));
      // An SDK of another type casts to null.
      const auto sdk = std::dynamic_pointer_cast<DesktopFacebookSdk>(IFacebookSdk::Current());
      if (!sdk) {
        Debug::LogError(fmt::format("script: {}: the social SDK in use is not the desktop one", command));
      } else if (!sdk->AnswerLogin(answer)) {
        Debug::LogError(fmt::format("script: {}: no login is waiting", command));
      }
    });
  });
}

}  // namespace sixths
