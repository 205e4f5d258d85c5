/*
 * Drives the review flow as two chained routines that poll an operation once per frame until it is
 * done. Show starts RequestReviewFlow, which on success leaves its result in _playReviewInfo and
 * starts Launching, which consumes it. An error in either step is logged and ends the chain there.
 */
#include "kit/popups/InappReviewsController.h"

#include <string>

#include "kit/core/Coroutines.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"

namespace sixths {

namespace {

void LogError(ReviewErrorCode code) {
  Debug::LogError(std::string(InappReviewsController::LOG_PREFIX) + "ERR " + std::string(ReviewErrorCodeName(code)));
}

}  // namespace

void InappReviewsController::Show() {
  EnsureResetHook();
  Debug::Log(std::string(LOG_PREFIX) + "SHOW...");
  // The manager is fetched only when none is held, so later calls reuse it until a reset drops it.
  if (!_reviewManager) _reviewManager = IInAppReview::Current();
  (void)Coroutines::StartCoroutine(RequestReviewFlow());
}

Routine InappReviewsController::RequestReviewFlow() {
  // Held by the routine: a reset between the steps must not pull the manager from under it.
  const std::shared_ptr<IInAppReview> manager = _reviewManager;
  const std::shared_ptr<const ReviewOperation> request = manager->RequestReviewFlow();
  while (!request->IsDone()) co_await NextFrame{};
  if (request->Error() != ReviewErrorCode::NoError) {
    LogError(request->Error());
    co_return;
  }
  // Must be set before Launching starts, since that routine takes the grant from this static and
  // not from a parameter.
  _playReviewInfo = request->GetResult();
  (void)Coroutines::StartCoroutine(Launching());
}

Routine InappReviewsController::Launching() {
  const std::shared_ptr<IInAppReview> manager = _reviewManager;
  // If a reset has emptied the grant, a default-constructed ReviewInfo is passed instead.
  const std::shared_ptr<const ReviewOperation> launch = manager->LaunchReviewFlow(_playReviewInfo.value_or(ReviewInfo{}));
  while (!launch->IsDone()) co_await NextFrame{};
  // Cleared before the error check, so a failed launch drops the grant as well.
  _playReviewInfo.reset();
  if (launch->Error() != ReviewErrorCode::NoError) {
    LogError(launch->Error());
    co_return;
  }
  Debug::Log(std::string(LOG_PREFIX) + "operation isDone:" + NumberText::ToText(launch->IsDone()) +
             " isSuccessful:" + NumberText::ToText(launch->IsSuccessful()));
  Debug::Log(std::string(LOG_PREFIX) + "Show DONE");
}

// The initialiser of a local static runs once, so repeated calls to Show add a single hook.
void InappReviewsController::EnsureResetHook() {
  // The statics outlive a test's runtime: Engine::Reset lets the next Show take the service anew.
  static const bool registered = [] {
    Engine::AddResetHook([] {
      _reviewManager.reset();
      _playReviewInfo.reset();
    });
    return true;
  }();
  (void)registered;
}

}  // namespace sixths
