#include "platform/engine/RoutineScheduler.h"

#include <cassert>
#include <exception>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/Time.h"

namespace sixths {

namespace {
bool inEndOfFrame = false;

std::string DescribeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

Coroutine RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto task = std::make_unique<Task>();
  task->id = nextId_++;
  task->owner = owner.GetInstanceID();
  task->root = routine.Release();
  task->resumeAt = task->root;
  Task* raw = task.get();
  tasks_.push_back(std::move(task));
  byId_[raw->id] = raw;
  ++owner.routineCount_;
  const std::uint64_t id = raw->id;
  // The first step runs now, inside the caller's frame phase.
  Resume(*raw);
  return Coroutine{id};
}

void RoutineScheduler::Stop(const Coroutine& coroutine) {
  auto found = byId_.find(coroutine.id());
  if (found == byId_.end()) return;
  Task& task = *found->second;
  if (task.running) {
    // A routine cannot be torn down while its own code is on the stack: it ends at its next suspension.
    task.stopRequested = true;
    return;
  }
  Finish(task);
}

void RoutineScheduler::StopOwner(ObjectId owner) {
  ++walking_;
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    Task* task = tasks_[i].get();
    if (task == nullptr || task->id == 0 || task->owner != owner) continue;
    Stop(Coroutine{task->id});
  }
  --walking_;
  CompactIfIdle();
}

bool RoutineScheduler::IsRunning(std::uint64_t id) { return id != 0 && byId_.count(id) != 0; }

bool RoutineScheduler::IsDue(const Task& task, int frame) {
  if (frame < task.minFrame) return false;
  switch (task.wait) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
      return true;
    case WaitKind::GameTime:
      return Time::timeAsDouble() + TIME_EPSILON >= task.until;
    case WaitKind::RealTime:
      return Time::realtimeAsDouble() + TIME_EPSILON >= task.until;
    case WaitKind::Until:
      return task.predicate();
    case WaitKind::While:
      return !task.predicate();
    case WaitKind::Routine:
      return !IsRunning(task.awaited);
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeWaiting() {
  ++walking_;
  const int frame = Time::frameCount();
  // New routines started meanwhile are appended and have already run their first step.
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    Task* task = tasks_[i].get();
    if (task == nullptr || task->id == 0 || task->running) continue;
    if (task->wait == WaitKind::EndOfFrame || task->wait == WaitKind::None) continue;
    if (IsDue(*task, frame)) Resume(*task);
  }
  --walking_;
  CompactIfIdle();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++walking_;
  inEndOfFrame = true;
  const int frame = Time::frameCount();
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    Task* task = tasks_[i].get();
    if (task == nullptr || task->id == 0 || task->running || task->wait != WaitKind::EndOfFrame) continue;
    if (IsDue(*task, frame)) Resume(*task);
  }
  inEndOfFrame = false;
  --walking_;
  CompactIfIdle();
}

void RoutineScheduler::Park(std::coroutine_handle<> handle, WaitKind kind, double until,
                            std::function<bool()> predicate, std::uint64_t awaited) {
  assert(current_ != nullptr && "a routine awaitable was awaited outside a routine started by StartCoroutine");
  if (current_ == nullptr) return;
  const int frame = Time::frameCount();
  current_->resumeAt = handle;
  current_->wait = kind;
  // Everything waits for a later frame, except the end of the frame still to come.
  current_->minFrame = (kind == WaitKind::EndOfFrame && !inEndOfFrame) ? frame : frame + 1;
  current_->until = until;
  current_->predicate = std::move(predicate);
  current_->awaited = awaited;
}

void RoutineScheduler::Resume(Task& task) {
  Object* owner = ObjectTable::Resolve(task.owner);
  auto* behaviour = static_cast<Behaviour*>(owner);
  if (behaviour == nullptr || behaviour->IsBeingDestroyed() || !behaviour->gameObject()->activeInHierarchy()) {
    Finish(task);
    return;
  }
  Task* previous = current_;
  current_ = &task;
  task.running = true;
  task.wait = WaitKind::None;
  task.predicate = nullptr;
  task.resumeAt.resume();
  task.running = false;
  current_ = previous;
  if (task.root.done() || task.stopRequested || task.wait == WaitKind::None) Finish(task);
}

void RoutineScheduler::Finish(Task& task) {
  if (task.id == 0) return;
  Routine::Handle root = task.root;
  if (root.done() && root.promise().exception) {
    Debug::LogError("Routine ended by an exception: " + DescribeException(root.promise().exception));
  }
  byId_.erase(task.id);
  task.id = 0;
  task.root = {};
  task.predicate = nullptr;
  if (auto* owner = static_cast<Behaviour*>(ObjectTable::Resolve(task.owner))) {
    if (owner->routineCount_ > 0) --owner->routineCount_;
  }
  dirty_ = true;
  // Last: destroying the frame runs the routine's destructors, which may call back in here.
  root.destroy();
  CompactIfIdle();
}

void RoutineScheduler::CompactIfIdle() {
  if (walking_ > 0 || !dirty_ || current_ != nullptr) return;
  dirty_ = false;
  std::erase_if(tasks_, [](const std::unique_ptr<Task>& task) { return !task || task->id == 0; });
}

void RoutineScheduler::Clear() {
  auto tasks = std::move(tasks_);
  tasks_.clear();
  byId_.clear();
  for (auto& task : tasks) {
    if (task && task->id != 0 && task->root) {
      task->id = 0;
      task->root.destroy();
    }
  }
  dirty_ = false;
}

std::size_t RoutineScheduler::RunningCount() { return byId_.size(); }

}  // namespace sixths
