// Runs the routines that behaviours start: owns their coroutine frames, remembers what each one waits
// for, and resumes them in the frame loop's routine phase (or at the end of the frame). A routine
// whose owner is deactivated or destroyed is stopped and its frame destroyed, locals and all.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Coroutine.h"
#include "platform/engine/ObjectId.h"
#include "platform/engine/Routine.h"

namespace sixths {

class Behaviour;

class RoutineScheduler {
 public:
  // Time comparisons allow this much slack, so that waits stepped by a manual clock end on the frame
  // the arithmetic says (0.3 s at 1/60 s is 18 frames, not 19).
  static constexpr double TIME_EPSILON = 1e-6;

  enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, While, EndOfFrame, Routine };

  static Coroutine Start(Behaviour& owner, Routine routine);
  static void Stop(const Coroutine& coroutine);
  static void StopOwner(ObjectId owner);
  [[nodiscard]] static bool IsRunning(std::uint64_t id);

  // Frame phases.
  static void ResumeWaiting();
  static void ResumeEndOfFrame();
  // Destroys every routine (Engine::Reset).
  static void Clear();
  [[nodiscard]] static std::size_t RunningCount();

  // Called by the awaitables from inside a running routine.
  static void Park(std::coroutine_handle<> handle, WaitKind kind, double until = 0.0,
                   std::function<bool()> predicate = {}, std::uint64_t awaited = 0);

 private:
  struct Task {
    std::uint64_t id = 0;
    ObjectId owner;
    Routine::Handle root;
    std::coroutine_handle<> resumeAt;
    WaitKind wait = WaitKind::None;
    int minFrame = 0;
    double until = 0.0;
    std::function<bool()> predicate;
    std::uint64_t awaited = 0;
    bool running = false;
    bool stopRequested = false;
  };

  static void Resume(Task& task);
  static void Finish(Task& task);
  static bool IsDue(const Task& task, int frame);
  static void CompactIfIdle();

  static inline std::vector<std::unique_ptr<Task>> tasks_;
  static inline std::unordered_map<std::uint64_t, Task*> byId_;
  static inline Task* current_ = nullptr;
  static inline std::uint64_t nextId_ = 1;
  static inline int walking_ = 0;
  static inline bool dirty_ = false;
};

}  // namespace sixths
