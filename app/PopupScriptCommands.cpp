/*
 * Each command here works in two stages: its parser checks the words when the script loads, and
 * the closure it returns acts on the popups when the line's time comes. The closures capture
 * `popups` by reference, so it must outlive the runner's commands. Report turns the outcome into
 * at most one error line in the log.
 */
#include "app/PopupScriptCommands.h"

#include <fmt/format.h>

#include "platform/engine/Debug.h"

namespace sixths {

namespace {

void Report(DesktopNativePopups::CloseResult result, const std::string& command, std::size_t buttons) {
  switch (result) {
    case DesktopNativePopups::CloseResult::Closed:
      return;
    case DesktopNativePopups::CloseResult::NoPopup:
      Debug::LogError(fmt::format("script: {}: no popup on screen", command));
      return;
    case DesktopNativePopups::CloseResult::NoSuchButton:
      Debug::LogError(fmt::format("script: {}: the popup has {} button(s)", command, buttons));
      return;
  }
}

}  // namespace

void PopupScriptCommands::Register(ScriptRunner& runner, DesktopNativePopups& popups) {
  runner.Register(BUTTON, [&popups](const ScriptRunner::Arguments& args) {
    const auto number = args.words.size() == 1 ? ScriptRunner::ParseInt(args.words[0], 1, MAX_BUTTON) : std::nullopt;
    if (!number) {
      return ScriptRunner::Parsed::Error(fmt::format("{} needs one button number from 1 to {}", BUTTON, MAX_BUTTON));
    }
    return ScriptRunner::Parsed::Run([&popups, number = *number] {
      // Counted before the press, because a press can close the popup whose buttons the message is
      // about.
      const std::size_t buttons = popups.IsShowing() ? popups.Top()->buttons.size() : 0;
      // Scripts count buttons from 1 and PressButton from 0: "popup-button 2" presses index 1.
      Report(popups.PressButton(static_cast<std::size_t>(number - 1)), fmt::format("{} {}", BUTTON, number),
             buttons);
    });
  });
  runner.Register(DISMISS, [&popups](const ScriptRunner::Arguments& args) {
    if (!args.words.empty()) return ScriptRunner::Parsed::Error(fmt::format("{} takes no arguments", DISMISS));
    return ScriptRunner::Parsed::Run([&popups] { Report(popups.Dismiss(), DISMISS, 0); });
  });
}

}  // namespace sixths
