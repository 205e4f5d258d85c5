// Runs the routines that behaviours start: owns their coroutine frames, remembers what each one waits
// for, and resumes them in the frame loop's routine phase (or at the end of the frame). A routine
// whose owner is deactivated or destroyed is stopped and its frame destroyed, locals and all.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Coroutine.h"
#include "platform/engine/FrameDue.h"
#include "platform/engine/ObjectId.h"
#include "platform/engine/Routine.h"

namespace sixths {

class Behaviour;

class RoutineScheduler {
 public:
  // Time comparisons allow this much slack, so that waits stepped by a manual clock end on the frame
  // the arithmetic says (0.3 s at 1/60 s is 18 frames, not 19).
  static constexpr double TIME_EPSILON = 1e-6;

  using WaitKind = RoutineWait::Kind;

  static Coroutine Start(Behaviour& owner, Routine routine);
  static void Stop(const Coroutine& coroutine);
  static void StopOwner(ObjectId owner);
  [[nodiscard]] static bool IsRunning(std::uint64_t id) { return Find(id) != nullptr; }

  // Frame phases.
  static void ResumeWaiting();
  static void ResumeEndOfFrame();
  // Between frames: when the next routine may resume, merged into `due` (a condition is asked now).
  static void MergeNextDue(FrameDue& due);
  // In a frame that idle skipping leaves out: the skipped-frame work of the routines parked on
  // NextSteppedFrame that the last MergeNextDue found.
  static void RunSkippedFrame();
  // Destroys every routine (Engine::Reset).
  static void Clear();
  [[nodiscard]] static std::size_t RunningCount() { return live_; }

 private:
  // One started routine. Tasks live in fixed-size chunks that never move, so a task stays put while
  // its routine runs and starts others; a finished task's slot is reused under a new generation,
  // which is part of the routine's id.
  struct Task {
    // What the routine phase reads for every routine, first.
    RoutineWait wait;
    Routine::Handle root;
    // Moves on when the routine ends, so a list entry of the generation before is stale.
    std::uint32_t generation = 1;
    bool live = false;
    bool stopRequested = false;
    ObjectId ownerId;
    std::uint32_t index = 0;
    // Start order (wrapping): the walks resume routines in the order they were started.
    std::uint32_t sequence = 0;
  };
  // A place in a walk list; stale once the task's generation moved on.
  struct Entry {
    Task* task;
    std::uint32_t generation;
    [[nodiscard]] bool Current() const { return task->live && task->generation == generation; }
  };
  static constexpr std::uint32_t CHUNK = 256;

  [[nodiscard]] static Task* Find(std::uint64_t id) {
    const auto low = static_cast<std::uint32_t>(id);
    if (low == 0 || low > slotCount_) return nullptr;
    Task& task = Slot(low - 1);
    return task.live && task.generation == static_cast<std::uint32_t>(id >> 32) ? &task : nullptr;
  }
  [[nodiscard]] static Task& Slot(std::uint32_t index) { return chunks_[index / CHUNK][index % CHUNK]; }
  // A live routine has no wait while its code runs: it parks one at its suspension, and one that
  // parked none has ended.
  [[nodiscard]] static bool IsRunningNow(const Task& task) { return task.wait.kind == WaitKind::None; }
  static Task& NewTask(std::uint32_t& index);
  static void Step(Task& task);
  static void Resume(Task& task);
  static void AfterStep(Task& task);
  static void Finish(Task& task);
  static bool IsDue(const Task& task);

  static inline std::vector<std::unique_ptr<Task[]>> chunks_;
  static inline std::uint32_t slotCount_ = 0;
  static inline std::vector<std::uint32_t> free_;
  // Every started routine in start order (stale entries are dropped by the next routine phase), and
  // those waiting for the end of a frame.
  static inline std::vector<Entry> order_;
  // The routines on NextSteppedFrame that the last MergeNextDue walked past.
  static inline std::vector<Entry> skippedWork_;
  static inline std::vector<Entry> endOfFrame_;
  static inline std::vector<Entry> endOfFrameWalk_;
  static inline Task* current_ = nullptr;
  static inline std::uint32_t nextSequence_ = 1;
  static inline std::size_t live_ = 0;
  // Moves on at Clear, so a walk that a routine's Engine::Reset cut short leaves the new lists alone.
  static inline std::uint64_t epoch_ = 0;
};

}  // namespace sixths
