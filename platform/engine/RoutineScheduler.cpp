#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/Time.h"

namespace sixths {

namespace {
std::string DescribeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::uint64_t IdOf(std::uint32_t index, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(generation) << 32) | (index + 1);
}

// Walks of the start-order list that compaction must not shift under.
int walking = 0;
struct WalkScope {
  WalkScope() { ++walking; }
  ~WalkScope() { --walking; }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
};
}  // namespace

RoutineScheduler::Task& RoutineScheduler::NewTask(std::uint32_t& index) {
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    return Slot(index);
  }
  if (slotCount_ == chunks_.size() * CHUNK) chunks_.push_back(std::make_unique<Task[]>(CHUNK));
  // A slot reused after Clear keeps its generation, so ids from before stay stale.
  index = slotCount_++;
  Task& task = Slot(index);
  task.index = index;
  return task;
}

Coroutine RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (walking == 0 && order_.size() > 64 && live_ < order_.size() / 2) {
    std::erase_if(order_, [](const Entry& entry) { return !entry.Current(); });
  }
  std::uint32_t index = 0;
  Task& task = NewTask(index);
  task.ownerId = owner.GetInstanceID();
  task.root = routine.Release();
  task.wait = RoutineWait{};
  task.wait.resumeAt = task.root;
  task.sequence = nextSequence_++;
  task.live = true;
  task.stopRequested = false;
  ++live_;
  order_.push_back({&task, task.generation});
  ++owner.routineCount_;
  const std::uint64_t id = IdOf(index, task.generation);
  // The first step runs now, inside the caller's frame phase.
  Resume(task);
  return Coroutine{id};
}

void RoutineScheduler::Stop(const Coroutine& coroutine) {
  Task* task = Find(coroutine.id());
  if (task == nullptr) return;
  if (IsRunningNow(*task)) {
    // A routine cannot be torn down while its own code is on the stack: it ends at its next suspension.
    task->stopRequested = true;
    return;
  }
  Finish(*task);
}

void RoutineScheduler::StopOwner(ObjectId owner) {
  WalkScope walk;
  // By index: destructors of a stopped routine's locals may start routines, which are appended.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Entry entry = order_[i];
    if (!entry.Current() || entry.task->ownerId != owner) continue;
    if (IsRunningNow(*entry.task)) {
      entry.task->stopRequested = true;
    } else {
      Finish(*entry.task);
    }
  }
}

// Whether a routine whose first possible frame has come is due now.
bool RoutineScheduler::IsDue(const Task& task) {
  const RoutineWait& wait = task.wait;
  switch (wait.kind) {
    case WaitKind::NextFrame:
    case WaitKind::SteppedFrame:
    case WaitKind::EndOfFrame:
      return true;
    case WaitKind::GameTime:
      return Time::timeAsDouble() + TIME_EPSILON >= wait.until;
    case WaitKind::RealTime:
      return Time::realtimeAsDouble() + TIME_EPSILON >= wait.until;
    case WaitKind::Until:
      return wait.testCondition(wait.condition);
    case WaitKind::While:
      return !wait.testCondition(wait.condition);
    case WaitKind::Routine:
      return !IsRunning(wait.awaited);
    case WaitKind::None:
      return false;
  }
  return false;
}

// Runs a routine to its next suspension, where it parks its wait through `current`. The caller puts
// `current` back and deals with the outcome.
inline void RoutineScheduler::Step(Task& task) {
  // No look at the owner: deactivating or destroying it stops its routines at once (World calls
  // StopOwner before anything else can resume them), so a live task's owner is alive and active.
  assert(ObjectTable::Resolve(task.ownerId) != nullptr);
  assert(!static_cast<Behaviour*>(ObjectTable::Resolve(task.ownerId))->IsBeingDestroyed());
  assert(static_cast<Behaviour*>(ObjectTable::Resolve(task.ownerId))->gameObject()->activeInHierarchy());
  RoutineWait::current = &task.wait;
  task.wait.kind = WaitKind::None;
  task.wait.resumeAt.resume();
}

// One step of a routine; the rarer outcomes are in AfterStep, so that the walks stay small.
void RoutineScheduler::Resume(Task& task) {
  const std::uint32_t generation = task.generation;
  RoutineWait* previous = RoutineWait::current;
  Step(task);
  RoutineWait::current = previous;
  if (task.generation != generation) return;  // cleared by an engine reset from inside the routine
  // A routine that ran to its end (or threw) parked nothing: its wait is still None.
  if (task.wait.kind == WaitKind::NextFrame && !task.stopRequested) return;
  AfterStep(task);
}

void RoutineScheduler::AfterStep(Task& task) {
  if (task.root.done() || task.stopRequested || task.wait.kind == WaitKind::None) {
    Finish(task);
  } else if (task.wait.kind == WaitKind::EndOfFrame) {
    endOfFrame_.push_back({&task, task.generation});
  }
}

void RoutineScheduler::ResumeWaiting() {
  const int frame = Time::frameCount();
  const std::uint64_t epoch = epoch_;
  WalkScope walk;
  RoutineWait* const previous = RoutineWait::current;
  // One pass resumes what is due and drops the entries of finished routines. Routines started
  // meanwhile are appended past `count`: they have already run their first step and wait for a later
  // frame, so the pass leaves them for the next one.
  const std::size_t count = order_.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Reread: a routine that starts another may have moved the list.
    const Entry entry = order_.data()[i];
    Task& task = *entry.task;
    // The generation alone: it moves on whenever a routine ends.
    if (task.generation != entry.generation) continue;
    assert(task.live);
    if (kept != i) order_.data()[kept] = entry;
    ++kept;
    if (frame < task.wait.minFrame) continue;
    // A routine that is running (further up this thread's stack) has no wait yet: kind None.
    const WaitKind kind = task.wait.kind;
    if (kind != WaitKind::NextFrame) {
      if (kind == WaitKind::EndOfFrame || kind == WaitKind::None || !IsDue(task)) continue;
    }
    // `current` is put back once, after the walk, and before anything else runs between steps.
    Step(task);
    if (epoch != epoch_) {  // a routine reset the engine: the lists are new
      RoutineWait::current = previous;
      return;
    }
    if (task.wait.kind == WaitKind::NextFrame && !task.stopRequested) continue;
    RoutineWait::current = previous;
    AfterStep(task);
  }
  RoutineWait::current = previous;
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept), order_.begin() + static_cast<std::ptrdiff_t>(count));
}

void RoutineScheduler::MergeNextDue(FrameDue& due) {
  skippedWork_.clear();
  if (!endOfFrame_.empty()) {
    due = FrameDue::Now();
    return;
  }
  for (const Entry& entry : order_) {
    if (!entry.Current()) continue;
    const Task& task = *entry.task;
    switch (task.wait.kind) {
      case WaitKind::None:
        break;
      case WaitKind::GameTime:
        due.Merge(FrameDue::AtGameTime(task.wait.until));
        break;
      case WaitKind::RealTime:
        due.Merge(FrameDue::AtRealTime(task.wait.until));
        break;
      case WaitKind::SteppedFrame:
        if (task.wait.testCondition != nullptr && task.wait.testCondition(task.wait.skippedContext)) {
          due = FrameDue::Now();
          break;
        }
        due.Merge(FrameDue::AtGameTime(task.wait.until));
        if (task.wait.onSkipped != nullptr) skippedWork_.push_back(entry);
        break;
      // A condition reads state that only a frame that runs can change (WaitUntil's rule): true now,
      // the next frame; false, none until something else runs. The awaited routine's own wait
      // decides while it runs.
      case WaitKind::Routine:
      case WaitKind::Until:
      case WaitKind::While:
        if (IsDue(task)) due = FrameDue::Now();
        break;
      case WaitKind::NextFrame:
      case WaitKind::EndOfFrame:
        due = FrameDue::Now();
        break;
    }
    if (due.IsNow()) return;
  }
}

void RoutineScheduler::RunSkippedFrame() {
  for (const Entry& entry : skippedWork_) {
    const Task& task = *entry.task;
    if (entry.Current() && task.wait.kind == WaitKind::SteppedFrame) {
      task.wait.onSkipped(task.wait.skippedContext);
    }
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  if (endOfFrame_.empty()) return;
  const int frame = Time::frameCount();
  const std::uint64_t epoch = epoch_;
  // Routines that wait again while this walk runs wait for the next frame's end: they go to the
  // fresh list.
  endOfFrameWalk_.swap(endOfFrame_);
  // In start order, as in the routine phase.
  const auto byStart = [](const Entry& a, const Entry& b) {
    return static_cast<std::int32_t>(a.task->sequence - b.task->sequence) < 0;
  };
  if (!std::is_sorted(endOfFrameWalk_.begin(), endOfFrameWalk_.end(), byStart)) {
    std::sort(endOfFrameWalk_.begin(), endOfFrameWalk_.end(), byStart);
  }
  RoutineWait::inEndOfFrame = true;
  for (std::size_t i = 0; i < endOfFrameWalk_.size(); ++i) {
    const Entry entry = endOfFrameWalk_[i];
    if (!entry.Current()) continue;
    Task& task = *entry.task;
    if (task.wait.kind != WaitKind::EndOfFrame) continue;
    if (frame < task.wait.minFrame) {
      endOfFrame_.push_back(entry);
      continue;
    }
    Resume(task);
    if (epoch != epoch_) return;
  }
  endOfFrameWalk_.clear();
  RoutineWait::inEndOfFrame = false;
}

void RoutineScheduler::Finish(Task& task) {
  if (!task.live) return;
  Routine::Handle root = task.root;
  if (root.done() && root.promise().failed) {
    Debug::LogError("Routine ended by an exception: " + DescribeException(Routine::Failure(root.promise())));
  }
  const ObjectId ownerId = task.ownerId;
  task.live = false;
  if (++task.generation == 0) task.generation = 1;
  task.root = {};
  task.wait = RoutineWait{};
  --live_;
  free_.push_back(task.index);
  // Through the table: an owner destroyed while its routine ran is gone by now.
  if (auto* owner = static_cast<Behaviour*>(ObjectTable::Resolve(ownerId))) {
    if (owner->routineCount_ > 0) --owner->routineCount_;
  }
  // Last: destroying the frame runs the routine's destructors, which may call back in here.
  root.destroy();
}

void RoutineScheduler::Clear() {
  ++epoch_;
  std::vector<Routine::Handle> roots;
  for (std::uint32_t i = 0; i < slotCount_; ++i) {
    Task& task = Slot(i);
    if (!task.live) continue;
    roots.push_back(task.root);
    task.live = false;
    if (++task.generation == 0) task.generation = 1;
    task.root = {};
    }
  order_.clear();
  skippedWork_.clear();
  endOfFrame_.clear();
  endOfFrameWalk_.clear();
  free_.clear();
  slotCount_ = 0;
  live_ = 0;
  RoutineWait::inEndOfFrame = false;
  for (Routine::Handle root : roots) root.destroy();
}

}  // namespace sixths
