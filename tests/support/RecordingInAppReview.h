// An in-app review service that shows nothing and records the calls ("request", "launch N"). Each
// operation completes in the frame after the call, with requestResult or launchResult; a launch of a
// grant that is unknown or used completes with InvalidRequest, as the store's does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sdk/IInAppReview.h"

namespace sixths::test {

// Plays the review flow without a store: both calls log themselves and hand a completion to Take,
// which returns a pending operation. An engine poll hook later runs Poll, which finishes those
// from earlier frames. A successful request issues a numbered grant, and a launch consumes it.
class RecordingInAppReview final : public IInAppReview {
 public:
  ReviewErrorCode requestResult = ReviewErrorCode::NoError;
  ReviewErrorCode launchResult = ReviewErrorCode::NoError;
  std::vector<std::string> calls;

  ~RecordingInAppReview() override {
    // The hook captures this, so it must not outlast the object; 0 means none was added.
    if (pollHook_ != 0) Engine::RemovePollHook(pollHook_);
  }

  std::shared_ptr<const ReviewOperation> RequestReviewFlow() override {
    calls.push_back("request");
    // Copied at the call, so changing requestResult afterwards affects only later requests.
    const ReviewErrorCode result = requestResult;
    return Take([this, result](ReviewOperation& operation) {
      if (result != ReviewErrorCode::NoError) return operation.Complete(result);
      const ReviewInfo info{nextGrant_++};
      granted_.insert(info.id);
      operation.Complete(ReviewErrorCode::NoError, info);
    });
  }

  std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
    calls.push_back("launch " + std::to_string(info.id));
    const ReviewErrorCode result = launchResult;
    return Take([this, result, id = info.id](ReviewOperation& operation) {
      // Erased before the result is checked, so a launch made to fail still uses up its grant, and
      // a repeat with the same id gets InvalidRequest.
      const bool known = granted_.erase(id) > 0;
      if (result != ReviewErrorCode::NoError) return operation.Complete(result);
      operation.Complete(known ? ReviewErrorCode::NoError : ReviewErrorCode::InvalidRequest);
    });
  }

 private:
  struct Pending {
    std::shared_ptr<ReviewOperation> operation;
    int frame;
    std::function<void(ReviewOperation&)> complete;
  };

  std::shared_ptr<ReviewOperation> Take(std::function<void(ReviewOperation&)> complete) {
    if (pollHook_ == 0) pollHook_ = Engine::AddPollHook([this] { Poll(); });
    auto operation = std::make_shared<ReviewOperation>();
    pending_.push_back({operation, Time::frameCount(), std::move(complete)});
    return operation;
  }

  void Poll() {
    // Due entries leave pending_ before any completes, so a completion that starts another
    // operation can append to pending_ without disturbing the loop.
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& pending) {
      // An operation taken in frame 10 stays through polls in frame 10 and completes at the first
      // poll in frame 11 or later.
      if (pending.frame >= Time::frameCount()) return false;
      due.push_back(std::move(pending));
      return true;
    });
    for (auto& pending : due) pending.complete(*pending.operation);
  }

  std::uint64_t pollHook_ = 0;
  std::vector<Pending> pending_;
  std::set<std::uint64_t> granted_;
  std::uint64_t nextGrant_ = 1;
};

}  // namespace sixths::test
