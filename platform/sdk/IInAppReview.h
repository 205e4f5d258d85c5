// The store's in-app review library as the kit's InappReviewsController sees it: ask for a review
// object ahead of time, then launch the flow with it. Both steps are asynchronous operations that
// complete later on the main thread. The store keeps a hidden quota, so a launch may show no card;
// it completes the same way either way, and never tells whether the player rated.
// DesktopInAppReview is the desktop implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace sixths {

enum class ReviewErrorCode { NoError, StoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow, InvalidRequest };

// The library's name of each code ("NoError", "StoreNotFound", ...).
[[nodiscard]] std::string_view ReviewErrorCodeName(ReviewErrorCode code);
// The code of a name; nullopt for anything else.
[[nodiscard]] std::optional<ReviewErrorCode> ReviewErrorCodeFromName(std::string_view name);

// The store's grant of one review flow. A grant launches once; ids are never 0.
struct ReviewInfo {
  std::uint64_t id = 0;
};

// One asynchronous store operation, polled by its caller. It completes once, in a frame after the
// call that made it, never within that call.
class ReviewOperation {
 public:
  [[nodiscard]] bool IsDone() const { return done_; }
  // Done with NoError.
  [[nodiscard]] bool IsSuccessful() const { return done_ && error_ == ReviewErrorCode::NoError; }
  // NoError until done.
  [[nodiscard]] ReviewErrorCode Error() const { return error_; }
  // A successful request's grant; nullopt otherwise (and for launches).
  [[nodiscard]] const std::optional<ReviewInfo>& GetResult() const { return result_; }

  // For implementations: a second completion is ignored.
  void Complete(ReviewErrorCode error, std::optional<ReviewInfo> result = std::nullopt) {
    if (done_) return;
    done_ = true;
    error_ = error;
    if (error == ReviewErrorCode::NoError) result_ = result;
  }

 private:
  bool done_ = false;
  ReviewErrorCode error_ = ReviewErrorCode::NoError;
  std::optional<ReviewInfo> result_;
};

class IInAppReview {
 public:
  virtual ~IInAppReview() = default;

  // Asks the store for a review object. Main thread.
  [[nodiscard]] virtual std::shared_ptr<const ReviewOperation> RequestReviewFlow() = 0;
  // Launches the flow granted by `info`. Completes with NoError once the flow is over, whether or not
  // a card was shown; a grant that is unknown or already launched completes with InvalidRequest.
  // Main thread.
  [[nodiscard]] virtual std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;

  // The service the kit talks to: the process-wide DesktopInAppReview unless another was installed.
  [[nodiscard]] static std::shared_ptr<IInAppReview> Current();
  // Replaces it (a test double); nullptr and Engine::Reset go back to the desktop one.
  static void Install(std::shared_ptr<IInAppReview> review);
};

}  // namespace sixths
