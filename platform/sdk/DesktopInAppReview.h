// The desktop stand-in for the store's in-app review flow. A request is granted (or fails with the
// configured code) after a short latency; a launch shows the store's review card (five stars,
// "Submit" and "Not now") unless the hidden quota is used up, and completes when the card is
// answered, or at once without a card. The quota (at most quotaCount cards per quotaPeriodDays) is
// kept in a small file in the data directory, read and written on a worker thread, so it survives
// restarts. The window draws the card (InAppReviewView); the window, a script or a test answers it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/FrameDue.h"
#include "platform/sdk/IInAppReview.h"

namespace sixths {

class SdkWorker;

class DesktopInAppReview final : public IInAppReview {
 public:
  struct Options {
    // How requests and launches end; NoError is the normal flow.
    ReviewErrorCode requestResult = ReviewErrorCode::NoError;
    ReviewErrorCode launchResult = ReviewErrorCode::NoError;
    // Real seconds from a call to its completion (a launch: to the card); never before the next frame.
    float latencySeconds = 0.f;
    // The card shows at most quotaCount times in any quotaPeriodDays; 0 never shows it.
    int quotaCount = 1;
    double quotaPeriodDays = 30.0;
  };

  // What the window draws while the card is up.
  struct Card {
    int stars = 0;  // 0: none chosen yet
  };

  enum class AnswerResult { Answered, NoCard, NoStars, BadStars };

  static constexpr const char* LOG_PREFIX = "[InAppReview] ";
  static constexpr const char* QUOTA_FILE_NAME = "review_quota.txt";
  static constexpr int MAX_STARS = 5;

  // The instance IInAppReview::Current() returns by default and the window draws.
  [[nodiscard]] static DesktopInAppReview& Shared();

  DesktopInAppReview();
  explicit DesktopInAppReview(Options options);
  // Waits for quota file work still in progress.
  ~DesktopInAppReview() override;
  DesktopInAppReview(const DesktopInAppReview&) = delete;
  DesktopInAppReview& operator=(const DesktopInAppReview&) = delete;

  // Applies to calls made from now on.
  void Configure(Options options) { options_ = options; }
  [[nodiscard]] const Options& options() const { return options_; }
  // The quota file; empty (the default) means QUOTA_FILE_NAME in the data directory, looked up when
  // the quota is first read.
  void SetQuotaFile(std::filesystem::path file);

  [[nodiscard]] std::shared_ptr<const ReviewOperation> RequestReviewFlow() override;
  [[nodiscard]] std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;

  // The card on screen, if any.
  [[nodiscard]] std::optional<Card> Shown() const;
  // Grows whenever the card appears, changes or closes, so that a drawer redraws only on change.
  [[nodiscard]] std::uint64_t Revision() const { return revision_; }
  // Chooses 1 to MAX_STARS stars on the card (the card stays up).
  [[nodiscard]] AnswerResult SelectStars(int stars);
  // Sends the chosen stars and closes the card; refused while no star is chosen.
  [[nodiscard]] AnswerResult Submit();
  // Closes the card without rating (its "Not now", a back key or a tap outside).
  [[nodiscard]] AnswerResult NotNow();

  // Main thread, once per frame: completes the operations that are due. The first call registers it
  // as one of the engine's poll hooks.
  void Update();
  // When the first operation waiting completes (idle skipping).
  [[nodiscard]] FrameDue NextDue() const;
  // Waits for quota file work; for tests that read the file.
  void WaitForFileWork();
  // Operations taken and not completed yet (an open card's launch included).
  [[nodiscard]] std::size_t PendingCount() const { return pending_.size() + (cardOperation_ ? 1 : 0); }
  // Drops pending operations and the card without completing them, forgets the quota read, and goes
  // back to the default options and file (the runtime's reset between tests).
  void Reset();

 private:
  enum class Step { Request, Launch };
  struct Pending {
    Step step = Step::Request;
    std::shared_ptr<ReviewOperation> operation;
    int frame = 0;      // made in this frame; completed in a later one
    double due = 0.0;   // unscaled time from which it may complete
    ReviewErrorCode result = ReviewErrorCode::NoError;
    ReviewInfo info;    // launches: the grant
  };

  std::shared_ptr<ReviewOperation> Take(Step step, ReviewErrorCode result, ReviewInfo info);
  [[nodiscard]] bool Due(const Pending& pending) const;
  void Complete(Pending pending);
  void Launch(Pending pending);
  void CloseCard(const std::string& how);
  [[nodiscard]] std::filesystem::path QuotaFile() const;
  void StartQuotaRead();
  // Takes the worker's read once it has finished (with wait, after waiting for it).
  void CollectQuotaRead(bool wait);
  void WriteQuota();
  void ReportFileErrors();
  SdkWorker& Worker();

  Options options_;
  std::uint64_t pollHook_ = 0;  // 0: not registered
  std::deque<Pending> pending_;
  std::set<std::uint64_t> granted_;  // grants not launched yet
  std::uint64_t nextGrant_ = 1;
  std::optional<Card> card_;
  std::shared_ptr<ReviewOperation> cardOperation_;
  std::uint64_t revision_ = 0;

  std::filesystem::path file_;
  // Unix seconds of the cards shown, once read (main thread).
  std::optional<std::vector<std::int64_t>> shows_;
  bool readStarted_ = false;
  std::unique_ptr<SdkWorker> worker_;
  mutable std::mutex fileMutex_;
  std::optional<std::vector<std::int64_t>> readResult_;  // guarded by fileMutex_
  std::vector<std::string> fileErrors_;                  // guarded by fileMutex_
  std::atomic<bool> readDone_{false};
};

}  // namespace sixths
