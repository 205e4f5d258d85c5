/*
 * Runs requests and launches through one queue that Update works off in order on the main thread.
 * A request yields a one-time grant; a launch uses it up and, if the quota allows, puts up a card
 * whose operation stays open until CloseCard. File work runs on a worker that hands back the quota
 * and its errors under fileMutex_, while shows_ belongs to the main thread. A launch with a valid
 * grant cannot go ahead until shows_ has been filled.
 */
#include "platform/sdk/DesktopInAppReview.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {

namespace {

constexpr double SECONDS_PER_DAY = 86'400.0;

std::int64_t UnixSecondsNow() {
  return (DateTime::UtcNow().Ticks() - DateTime::UNIX_EPOCH_TICKS) / DateTime::TICKS_PER_SECOND;
}

// One shown card per line, as Unix seconds. Lines that are not a number are skipped: a damaged file
// costs at most a card shown once too often, never a crash.
std::vector<std::int64_t> ParseShows(const std::string& text) {
  std::vector<std::int64_t> shows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::int64_t value = 0;
    // from_chars reports errors without throwing, and the end check refuses trailing characters:
    // "12x" is skipped, not read as 12.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error == std::errc{} && end == line.data() + line.size()) shows.push_back(value);
  }
  return shows;
}

}  // namespace

DesktopInAppReview& DesktopInAppReview::Shared() {
  // Never destroyed: the engine's hooks refer to it until the process ends.
  static DesktopInAppReview& review = []() -> DesktopInAppReview& {
    auto* instance = new DesktopInAppReview();
    Engine::AddResetHook([instance] { instance->Reset(); });
    return *instance;
  }();
  return review;
}

DesktopInAppReview::DesktopInAppReview() = default;

DesktopInAppReview::DesktopInAppReview(Options options) : options_(options) {}

DesktopInAppReview::~DesktopInAppReview() {
  // The hook's callbacks hold this, so the engine must drop them before the object goes.
  if (pollHook_ != 0) Engine::RemovePollHook(pollHook_);
  // The mutex, read result and flag that the jobs use are declared after worker_ and would be
  // destroyed before it, so the worker is ended here by hand.
  worker_.reset();
}

void DesktopInAppReview::SetQuotaFile(std::filesystem::path file) {
  // A read of the old file must finish first, or its result could arrive as that of the new one.
  // Clearing readStarted_ below lets the next request or launch read again.
  WaitForFileWork();
  file_ = std::move(file);
  shows_.reset();
  readStarted_ = false;
}

std::shared_ptr<const ReviewOperation> DesktopInAppReview::RequestReviewFlow() {
  // The quota is read ahead of the launch, as the grant is.
  StartQuotaRead();
  return Take(Step::Request, options_.requestResult, {});
}

std::shared_ptr<const ReviewOperation> DesktopInAppReview::LaunchReviewFlow(const ReviewInfo& info) {
  return Take(Step::Launch, options_.launchResult, info);
}

std::shared_ptr<ReviewOperation> DesktopInAppReview::Take(Step step, ReviewErrorCode result, ReviewInfo info) {
  // Registered on first use, so an instance that is never asked for a review costs the engine
  // nothing per frame.
  if (pollHook_ == 0) pollHook_ = Engine::AddPollHook([this] { Update(); }, [this] { return NextDue(); });
  auto operation = std::make_shared<ReviewOperation>();
  // The result and the due time are fixed here, so a later Configure does not alter operations
  // already queued.
  pending_.push_back({step, operation, Time::frameCount(), Time::unscaledTimeAsDouble() + options_.latencySeconds,
                      result, info});
  return operation;
}

bool DesktopInAppReview::Due(const Pending& pending) const {
  // Both conditions must hold. With latency 0, a call made in frame 10 completes in frame 11 at
  // the earliest.
  return Time::frameCount() > pending.frame && Time::unscaledTimeAsDouble() >= pending.due;
}

FrameDue DesktopInAppReview::NextDue() const {
  if (pending_.empty()) return FrameDue::Never();
  // Only the front counts, since the queue completes in order. If the first is due at 5.0 and a
  // second, made with a shorter latency, at 3.0, both wait for 5.0.
  const Pending& next = pending_.front();
  return Time::frameCount() <= next.frame ? FrameDue::Now() : FrameDue::AtUnscaledTime(next.due);
}

void DesktopInAppReview::Update() {
  ReportFileErrors();
  // On a manual clock (tests, headless runs) frames are not real time: waiting for the read here
  // keeps the card's frame the same on every run. On the real clock the read is polled.
  const bool launchWaits = !pending_.empty() && pending_.front().step == Step::Launch && Due(pending_.front()) &&
                           pending_.front().result == ReviewErrorCode::NoError;
  CollectQuotaRead(launchWaits && Engine::manualClock() != nullptr);
  while (!pending_.empty() && Due(pending_.front())) {
    Pending& front = pending_.front();
    const bool needsQuota = front.step == Step::Launch && front.result == ReviewErrorCode::NoError &&
                            granted_.contains(front.info.id);
    // The launch stays at the front until the quota is known, and holds back what is behind it.
    // Starting the read here matters when SetQuotaFile discarded the earlier one after the
    // request; otherwise the call does nothing.
    if (needsQuota && !shows_) {
      StartQuotaRead();
      break;
    }
    // front refers into the deque, so the entry is moved out before pop_front destroys it.
    Pending taken = std::move(front);
    pending_.pop_front();
    Complete(std::move(taken));
  }
}

void DesktopInAppReview::Complete(Pending pending) {
  if (pending.step == Step::Request) {
    if (pending.result != ReviewErrorCode::NoError) {
      Debug::Log(fmt::format("{}request failed: {}", LOG_PREFIX, ReviewErrorCodeName(pending.result)));
      pending.operation->Complete(pending.result);
      return;
    }
    const ReviewInfo info{nextGrant_++};
    granted_.insert(info.id);
    Debug::Log(fmt::format("{}request granted ({})", LOG_PREFIX, info.id));
    pending.operation->Complete(ReviewErrorCode::NoError, info);
    return;
  }
  if (pending.result != ReviewErrorCode::NoError) {
    // A configured failure uses up the grant as well; another launch needs a new request.
    granted_.erase(pending.info.id);
    Debug::Log(fmt::format("{}launch failed: {}", LOG_PREFIX, ReviewErrorCodeName(pending.result)));
    pending.operation->Complete(pending.result);
    return;
  }
  // erase checks and consumes the grant in one step: launching grant 1 twice removes one entry the
  // first time and none the second, which ends as InvalidRequest.
  if (granted_.erase(pending.info.id) == 0) {
    Debug::Log(fmt::format("{}launch refused: grant {} is unknown or used", LOG_PREFIX, pending.info.id));
    pending.operation->Complete(ReviewErrorCode::InvalidRequest);
    return;
  }
  Launch(std::move(pending));
}

// Needs shows_ to be filled; Update ensures this by holding back launches with a valid grant until
// the read is collected.
void DesktopInAppReview::Launch(Pending pending) {
  const std::int64_t now = UnixSecondsNow();
  // 30 days give 2,592,000 seconds. With now at 10,000,000, a show at 7,408,000 has just expired
  // and one at 7,408,001 still counts.
  const auto period = static_cast<std::int64_t>(options_.quotaPeriodDays * SECONDS_PER_DAY);
  std::vector<std::int64_t>& shows = *shows_;
  // Shows older than the period no longer count; a clock set back leaves later ones counting.
  std::erase_if(shows, [&](std::int64_t at) { return at <= now - period; });
  const auto used = static_cast<int>(shows.size());
  if (card_ || used >= options_.quotaCount) {
    Debug::Log(card_ ? fmt::format("{}launch: no card, one is already up", LOG_PREFIX)
                     : fmt::format("{}launch: no card, {} shown in the last {} days (quota {})", LOG_PREFIX, used,
                                   options_.quotaPeriodDays, options_.quotaCount));
    // The caller gets NoError with or without a card, so the result does not reveal the quota.
    pending.operation->Complete(ReviewErrorCode::NoError);
    return;
  }
  // Recorded when the card appears, not when it is answered, so leaving the card open still uses
  // the quota.
  shows.push_back(now);
  WriteQuota();
  card_ = Card{};
  // Kept open until CloseCard completes it, and counted by PendingCount meanwhile.
  cardOperation_ = std::move(pending.operation);
  ++revision_;
  Debug::Log(fmt::format("{}card shown", LOG_PREFIX));
}

std::optional<DesktopInAppReview::Card> DesktopInAppReview::Shown() const { return card_; }

DesktopInAppReview::AnswerResult DesktopInAppReview::SelectStars(int stars) {
  if (!card_) return AnswerResult::NoCard;
  if (stars < 1 || stars > MAX_STARS) return AnswerResult::BadStars;
  card_->stars = stars;
  ++revision_;
  return AnswerResult::Answered;
}

DesktopInAppReview::AnswerResult DesktopInAppReview::Submit() {
  if (!card_) return AnswerResult::NoCard;
  if (card_->stars == 0) return AnswerResult::NoStars;
  CloseCard(fmt::format("submitted {} star(s)", card_->stars));
  return AnswerResult::Answered;
}

DesktopInAppReview::AnswerResult DesktopInAppReview::NotNow() {
  if (!card_) return AnswerResult::NoCard;
  CloseCard("closed without rating");
  return AnswerResult::Answered;
}

void DesktopInAppReview::CloseCard(const std::string& how) {
  // The card is gone and the revision raised before the operation completes, so whoever sees the
  // completion finds no card up.
  card_.reset();
  ++revision_;
  Debug::Log(fmt::format("{}card {}", LOG_PREFIX, how));
  // The store says nothing of the answer: the launch ends the same way after either button.
  if (auto operation = std::move(cardOperation_)) operation->Complete(ReviewErrorCode::NoError);
}

std::filesystem::path DesktopInAppReview::QuotaFile() const {
  return file_.empty() ? DataDirectory::Get() / QUOTA_FILE_NAME : file_;
}

SdkWorker& DesktopInAppReview::Worker() {
  if (!worker_) worker_ = std::make_unique<SdkWorker>("sixths-review");
  return *worker_;
}

void DesktopInAppReview::StartQuotaRead() {
  if (readStarted_) return;
  readStarted_ = true;
  // Cleared before the job is posted; clearing it afterwards could wipe out the job's own signal.
  readDone_.store(false);
  // The path is worked out here and copied into the job, which therefore does not touch file_. A
  // missing file gives an empty list, so the whole quota is free.
  Worker().Post([this, file = QuotaFile()] {
    std::vector<std::int64_t> shows;
    std::error_code exists;
    if (std::filesystem::exists(file, exists)) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      if (in.bad()) {
        std::lock_guard lock(fileMutex_);
        fileErrors_.push_back(fmt::format("cannot read {}; the quota starts empty", file.string()));
      }
      shows = ParseShows(text.str());
    }
    {
      std::lock_guard lock(fileMutex_);
      readResult_ = std::move(shows);
    }
    // Set last, so that a main thread seeing true finds the result already stored.
    readDone_.store(true);
  });
}

void DesktopInAppReview::CollectQuotaRead(bool wait) {
  // Nothing to collect before a read starts, and a list already taken is kept: it may hold newer
  // shows than the file.
  if (!readStarted_ || shows_) return;
  if (wait) Worker().Drain();
  if (!readDone_.load()) return;
  std::lock_guard lock(fileMutex_);
  shows_ = std::move(readResult_);
  readResult_.reset();
}

// The text is built on the main thread, so the job does not need shows_. The whole file is
// replaced, which also removes the expired shows that Launch dropped.
void DesktopInAppReview::WriteQuota() {
  std::string text;
  for (const std::int64_t at : *shows_) text += fmt::format("{}\n", at);
  Worker().Post([this, file = QuotaFile(), text = std::move(text)] {
    if (auto written = AtomicFile::Replace(file, text); !written) {
      std::lock_guard lock(fileMutex_);
      fileErrors_.push_back(written.ErrorMessage());
    }
  });
}

void DesktopInAppReview::ReportFileErrors() {
  std::vector<std::string> errors;
  {
    std::lock_guard lock(fileMutex_);
    // Swapped out under the lock and logged after it, so the worker does not wait on logging.
    errors.swap(fileErrors_);
  }
  for (const auto& error : errors) Debug::LogError(fmt::format("{}quota file: {}", LOG_PREFIX, error));
}

void DesktopInAppReview::WaitForFileWork() {
  if (worker_) worker_->Drain();
  ReportFileErrors();
}

void DesktopInAppReview::Reset() {
  // Comes first, so that no job can store a result or set readDone_ after they are cleared below.
  WaitForFileWork();
  pending_.clear();
  granted_.clear();
  nextGrant_ = 1;
  card_.reset();
  cardOperation_.reset();
  // Raised rather than set back to 0, so a drawer comparing revisions notices that the card is
  // gone.
  ++revision_;
  options_ = Options{};
  file_.clear();
  shows_.reset();
  readResult_.reset();
  readStarted_ = false;
  readDone_.store(false);
  // Removing a hook that the engine's reset already dropped does nothing.
  if (pollHook_ != 0) Engine::RemovePollHook(pollHook_);
  // Lets the next call register the hook again.
  pollHook_ = 0;
}

}  // namespace sixths
