// The headless script's answers to the test ad on screen: "ad-close" closes it now (as a user does,
// early or not: a rewarded ad closed before its watch time grants nothing), "ad-click" clicks it (or
// the visible banner), "ad-skip" lets it run to its end (a rewarded ad grants its reward) and closes
// it. They act on the installed desktop mediation SDK; with nothing to answer they write an error
// line and the script goes on.
#pragma once

#include "app/ScriptRunner.h"

namespace sixths {

class AdScriptCommands {
 public:
  static constexpr const char* CLOSE = "ad-close";
  static constexpr const char* CLICK = "ad-click";
  static constexpr const char* SKIP = "ad-skip";

  static void Register(ScriptRunner& runner);
};

}  // namespace sixths
