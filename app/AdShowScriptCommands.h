// The headless script's ad request: "ad-show interstitial NAME" or "ad-show rewarded NAME" asks the
// current ads manager for a show of the unit named NAME (omitted or unknown: the default unit), as the
// game would. The manager's own log lines say what it did with the request.
#pragma once

#include "app/ScriptRunner.h"

namespace sixths {

class AdShowScriptCommands {
 public:
  static constexpr const char* SHOW = "ad-show";

  static void Register(ScriptRunner& runner);
};

}  // namespace sixths
