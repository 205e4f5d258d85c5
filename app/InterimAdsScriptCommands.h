// The headless script's ad request: "ad-show interstitial NAME" or "ad-show rewarded NAME" asks the
// ad units' owner for a show of the unit named NAME (omitted or unknown: the default unit), as the
// game would. A request the owner refuses writes an error line and the script goes on.
#pragma once

#include "app/ScriptRunner.h"

namespace sixths {

class InterimAdsScriptCommands {
 public:
  static constexpr const char* SHOW = "ad-show";

  static void Register(ScriptRunner& runner);
};

}  // namespace sixths
