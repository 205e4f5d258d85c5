// Runs the store's in-app review flow: asks the store for a review request and, when it is granted,
// launches the store's own review card over the game. Both steps are routines on the kit's hidden
// helper object that wait for the store's asynchronous operations. The rate-us controller is the
// only caller, at most once per installation; nothing is reported back, as the store says nothing.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/Routine.h"
#include "platform/sdk/IInAppReview.h"

namespace sixths {

class InappReviewsController {
 public:
  static constexpr const char* LOG_PREFIX = "###inapprew ";

  // Starts the flow and returns at once. Every failure ends the flow with one error line.
  static void Show();

 private:
  static Routine RequestReviewFlow();
  static Routine Launching();
  static void EnsureResetHook();

  // The store's review manager, taken on the first Show and kept for the process.
  static inline std::shared_ptr<IInAppReview> _reviewManager;
  // The grant between the two steps; cleared after launching.
  static inline std::optional<ReviewInfo> _playReviewInfo;
};

}  // namespace sixths
