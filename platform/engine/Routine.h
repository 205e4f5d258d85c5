// Routines: frame-stepped C++20 coroutines owned by a behaviour. A function returning Routine may
// co_await NextFrame{}, WaitForSeconds{s} (game time), WaitForSecondsRealtime{s}, WaitUntil{pred},
// WaitWhile{pred}, EndOfFrame{}, another Routine (run to its end) or a running Coroutine. Routines are
// started with Behaviour::StartCoroutine; the RoutineScheduler resumes them from the frame loop.
//
// A Routine does nothing until it is started or awaited. Write routines as free or member functions
// taking their arguments by value: a capturing lambda's captures die before the routine resumes.
#pragma once

#include <cassert>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/engine/FrameDue.h"
#include "platform/engine/SmallObjectPool.h"
#include "platform/engine/Time.h"

namespace sixths {

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    // An exception ended the routine. The exception itself is kept aside (Routine::Failure): a frame
    // with nothing to destroy keeps its resume path small.
    bool failed = false;

    Routine get_return_object() noexcept {
      return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      // A nested routine hands control straight back to the routine that awaited it.
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
        auto next = self.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {
      failed = true;
      KeepFailure(this, std::current_exception());
    }
    // Frames of short routines (delayed calls, one-frame waits) come and go every frame.
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    // Also forgets the exception that ended the frame's routine, if one did.
    static void operator delete(void* ptr, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  // The exception that ended the routine of `promise`, or none.
  [[nodiscard]] static std::exception_ptr Failure(const promise_type& promise);

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
  // Gives up ownership of the coroutine frame (the scheduler takes it).
  [[nodiscard]] Handle Release() { return std::exchange(handle_, {}); }

  // `co_await OtherRoutine()` runs the other routine inside this one, from its first step, and
  // continues when it ends. An exception that ends the inner routine passes on to the outer one.
  struct Awaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept {
      inner.promise().continuation = outer;
      return inner;
    }
    void await_resume() const {
      if (inner && inner.promise().failed) std::rethrow_exception(Failure(inner.promise()));
    }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  static void KeepFailure(const promise_type* promise, std::exception_ptr error) noexcept;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// What a suspended routine waits for. The scheduler keeps one per running routine and points
// `current` at the one of the routine it is resuming; the awaitables below fill it in place, so a
// suspension costs a few stores and no call into the scheduler.
struct RoutineWait {
  enum class Kind : std::uint8_t { None, NextFrame, GameTime, RealTime, Until, While, EndOfFrame, Routine, SteppedFrame };

  std::coroutine_handle<> resumeAt;
  Kind kind = Kind::None;
  // The first frame whose routine phase (or end of frame) may resume it.
  int minFrame = 0;
  // What the kind needs, one at a time: a time, the condition of WaitUntil/WaitWhile (kept by the
  // awaitable in the suspended coroutine's frame), or the id of the awaited routine.
  union {
    double until = 0.0;
    const void* condition;
    std::uint64_t awaited;
  };
  // Tests `condition` (WaitUntil/WaitWhile), or `skippedContext` (NextSteppedFrame's wake test).
  bool (*testCondition)(const void*) = nullptr;
  // NextSteppedFrame: the work of each frame that idle skipping leaves out, and what it works on.
  void (*onSkipped)(void*) = nullptr;
  void* skippedContext = nullptr;

  static inline RoutineWait* current = nullptr;
  static inline bool inEndOfFrame = false;

  static void Park(std::coroutine_handle<> handle, Kind kind, int minFrame) noexcept {
    assert(current != nullptr && "a routine awaitable was awaited outside a routine started by StartCoroutine");
    RoutineWait* wait = current;
    if (wait == nullptr) return;
    wait->resumeAt = handle;
    wait->kind = kind;
    wait->minFrame = minFrame;
  }
  // Everything resumes in a later frame, except the end of the frame still to come.
  static int NextFrameNumber() noexcept { return Time::frameCount() + 1; }
};

// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    RoutineWait::Park(handle, RoutineWait::Kind::NextFrame, RoutineWait::NextFrameNumber());
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame, as NextFrame does; but idle skipping may leave out the frames before
// game time `dueAt`, running `onSkipped(context)` in each of them instead of the routine. For a
// routine whose per-frame step is small and ends at a moment it can tell (a clock counted down by
// deltaTime): onSkipped does that step, so the values stay bit for bit those of stepping every frame.
// The moment may come early (a frame stepped early only resumes the routine), never late. When the
// routine also looks at other state each frame, `wakeWhen(context)` says, between frames, whether that
// state calls for the next frame (WaitUntil's rule: it reads state and changes nothing).
struct NextSteppedFrame {
  double dueAt = FrameDue::NEVER;
  void (*onSkipped)(void*) = nullptr;
  void* context = nullptr;
  bool (*wakeWhen)(const void*) = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    RoutineWait::Park(handle, RoutineWait::Kind::SteppedFrame, RoutineWait::NextFrameNumber());
    if (RoutineWait::current == nullptr) return;
    RoutineWait::current->until = dueAt;
    RoutineWait::current->onSkipped = onSkipped;
    RoutineWait::current->skippedContext = context;
    RoutineWait::current->testCondition = wakeWhen;
  }
  void await_resume() const noexcept {}
};

// Resumes in the first frame (after this one) at which `seconds` of game time have passed; the time
// scale applies.
struct WaitForSeconds {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    RoutineWait::Park(handle, RoutineWait::Kind::GameTime, RoutineWait::NextFrameNumber());
    if (RoutineWait::current != nullptr) RoutineWait::current->until = Time::timeAsDouble() + seconds;
  }
  void await_resume() const noexcept {}
};

// As WaitForSeconds, but in real (unscaled) seconds of the engine's clock.
struct WaitForSecondsRealtime {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

// The condition of WaitUntil and WaitWhile lives in the awaitable, which the suspended coroutine's
// frame keeps. It must be trivially destructible (capture `this`, pointers or references): GCC 12
// destroys the operand of a suspended `co_await` twice, so an owned capture (a shared_ptr, a string,
// a std::function) would be released twice. Keep owned state in a local of the routine instead.
template <class F>
concept RoutineCondition = std::is_trivially_destructible_v<F> && std::is_invocable_r_v<bool, const F&>;

template <class F>
void ParkOnCondition(std::coroutine_handle<> handle, RoutineWait::Kind kind, const F& condition) noexcept {
  RoutineWait::Park(handle, kind, RoutineWait::NextFrameNumber());
  if (RoutineWait::current == nullptr) return;
  RoutineWait::current->condition = &condition;
  RoutineWait::current->testCondition = [](const void* c) -> bool { return (*static_cast<const F*>(c))(); };
}

// Resumes in the first frame (after this one) whose routine phase finds the condition true. Idle
// skipping also asks the condition between frames, so it must read state, not the clock (wait for
// time with WaitForSeconds), and change nothing.
template <RoutineCondition F>
struct WaitUntil {
  F predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    ParkOnCondition(handle, RoutineWait::Kind::Until, predicate);
  }
  void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Resumes in the first frame (after this one) whose routine phase finds the condition false. The
// condition follows WaitUntil's rule.
template <RoutineCondition F>
struct WaitWhile {
  F predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    ParkOnCondition(handle, RoutineWait::Kind::While, predicate);
  }
  void await_resume() const noexcept {}
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

// Resumes at the end of this frame, after LateUpdate and the tweens, before objects are destroyed.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept {
    RoutineWait::Park(handle, RoutineWait::Kind::EndOfFrame,
                      RoutineWait::inEndOfFrame ? RoutineWait::NextFrameNumber() : Time::frameCount());
  }
  void await_resume() const noexcept {}
};

}  // namespace sixths
