// Routines: frame-stepped C++20 coroutines owned by a behaviour. A function returning Routine may
// co_await NextFrame{}, WaitForSeconds{s} (game time), WaitForSecondsRealtime{s}, WaitUntil{pred},
// WaitWhile{pred}, EndOfFrame{}, another Routine (run to its end) or a running Coroutine. Routines are
// started with Behaviour::StartCoroutine; the RoutineScheduler resumes them from the frame loop.
//
// A Routine does nothing until it is started or awaited. Write routines as free or member functions
// taking their arguments by value: a capturing lambda's captures die before the routine resumes.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

#include "platform/engine/SmallObjectPool.h"

namespace sixths {

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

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
    void unhandled_exception() noexcept { exception = std::current_exception(); }
    // Frames of short routines (delayed calls, one-frame waits) come and go every frame.
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* ptr, std::size_t size) noexcept { SmallObjectPool::Deallocate(ptr, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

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
      if (inner && inner.promise().exception) std::rethrow_exception(inner.promise().exception);
    }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame (after this one) at which `seconds` of game time have passed; the time
// scale applies.
struct WaitForSeconds {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

// As WaitForSeconds, but in real (unscaled) seconds of the engine's clock.
struct WaitForSecondsRealtime {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame (after this one) whose routine phase finds the condition true.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}
};

// Resumes in the first frame (after this one) whose routine phase finds the condition false.
struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after LateUpdate and the tweens, before objects are destroyed.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

}  // namespace sixths
