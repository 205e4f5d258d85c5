// The headless script's answer to the social SDK's sign-in dialog: "fb-login accept|cancel|error"
// ends the login waiting for the player as Continue, Cancel or a failed sign-in would. It acts on the
// installed desktop SDK; with no login waiting it writes an error line and the script goes on.
#pragma once

#include "app/ScriptRunner.h"

namespace sixths {

class FacebookScriptCommands {
 public:
  static constexpr const char* LOGIN = "fb-login";

  static void Register(ScriptRunner& runner);
};

}  // namespace sixths
