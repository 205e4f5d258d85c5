// The headless script's answer to the store's review card: "review-card N" chooses N stars (1 to 5)
// and submits, "review-card not-now" closes the card without rating. The application registers it
// on its ScriptRunner next to the popup commands.
#pragma once

#include "app/ScriptRunner.h"
#include "platform/sdk/DesktopInAppReview.h"

namespace sixths {

class ReviewScriptCommands {
 public:
  static constexpr const char* CARD = "review-card";
  static constexpr const char* NOT_NOW = "not-now";

  // When its time comes, a command with no card on screen writes an error line and the script goes on.
  static void Register(ScriptRunner& runner, DesktopInAppReview& review);
};

}  // namespace sixths
