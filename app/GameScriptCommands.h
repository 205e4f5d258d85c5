// The script commands of the game itself: `tap-slot I` (the tap handler of ring slot I), `click NAME`
// (the named button, or a tap on the named world object), `key K` (a key press in that frame),
// `pause on|off`, `focus on|off` (the application's pause and focus notices) and `quit` (the
// application's quit path). The app registers them on its ScriptRunner beside the popup and window
// commands.
#pragma once

#include "app/ScriptRunner.h"

namespace sixths {

class GameScriptCommands {
 public:
  static constexpr const char* TAP_SLOT = "tap-slot";
  static constexpr const char* CLICK = "click";
  static constexpr const char* TOGGLE = "toggle";
  static constexpr const char* KEY = "key";
  static constexpr const char* PAUSE = "pause";
  static constexpr const char* FOCUS = "focus";
  static constexpr const char* QUIT = "quit";

  // A command whose target is missing when its time comes (no board yet, no object of that name)
  // writes an error line and the script goes on.
  static void Register(ScriptRunner& runner);
};

}  // namespace sixths
