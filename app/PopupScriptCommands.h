// The headless script's popup commands: "popup-button N" presses button N (1 is the first) of the
// popup on top of the screen, "popup-dismiss" closes it without a button. The application registers
// them on its ScriptRunner next to the other input commands.
#pragma once

#include "app/ScriptRunner.h"
#include "platform/sdk/DesktopNativePopups.h"

namespace sixths {

class PopupScriptCommands {
 public:
  static constexpr const char* BUTTON = "popup-button";
  static constexpr const char* DISMISS = "popup-dismiss";
  // Buttons a script may name; real popups have one to three.
  static constexpr int MAX_BUTTON = 99;

  // When its time comes, a command with no popup to act on (or too few buttons) writes an error line
  // and the script goes on.
  static void Register(ScriptRunner& runner, DesktopNativePopups& popups);
};

}  // namespace sixths
