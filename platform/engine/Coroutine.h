// The handle StartCoroutine returns for one running routine: StopCoroutine takes it, IsRunning asks
// after it, and another routine can `co_await` it to wait until it ends. Copyable; it keeps nothing
// alive.
#pragma once

#include <coroutine>
#include <cstdint>

namespace sixths {

class Coroutine {
 public:
  Coroutine() = default;

  // True while the routine has neither ended nor been stopped.
  [[nodiscard]] bool IsRunning() const;
  [[nodiscard]] explicit operator bool() const { return id_ != 0; }
  [[nodiscard]] std::uint64_t id() const { return id_; }
  bool operator==(const Coroutine&) const = default;

  bool await_ready() const { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  explicit Coroutine(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

}  // namespace sixths
