#include "platform/engine/Routine.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/engine/Coroutine.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"

namespace sixths {

using Kind = RoutineWait::Kind;

namespace {
// The exceptions that ended routines whose frames still exist: few, each kept from the failing step
// to the frame's end.
std::vector<std::pair<const void*, std::exception_ptr>> failures;
}  // namespace

void Routine::KeepFailure(const promise_type* promise, std::exception_ptr error) noexcept {
  failures.emplace_back(promise, std::move(error));
}

std::exception_ptr Routine::Failure(const promise_type& promise) {
  if (!promise.failed) return nullptr;
  for (const auto& [failed, error] : failures) {
    if (failed == &promise) return error;
  }
  return nullptr;
}

void Routine::promise_type::operator delete(void* ptr, std::size_t size) noexcept {
  if (!failures.empty()) {
    const void* promise = &Handle::from_address(ptr).promise();
    std::erase_if(failures, [promise](const auto& entry) { return entry.first == promise; });
  }
  SmallObjectPool::Deallocate(ptr, size);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> handle) const {
  RoutineWait::Park(handle, Kind::RealTime, RoutineWait::NextFrameNumber());
  // An absolute deadline: 2.5 seconds awaited at 12.0 gives 14.5.
  if (RoutineWait::current != nullptr) RoutineWait::current->until = Time::realtimeAsDouble() + seconds;
}

bool Coroutine::IsRunning() const { return RoutineScheduler::IsRunning(id_); }

void Coroutine::await_suspend(std::coroutine_handle<> handle) const {
  RoutineWait::Park(handle, Kind::Routine, RoutineWait::NextFrameNumber());
  if (RoutineWait::current != nullptr) RoutineWait::current->awaited = id_;
}

}  // namespace sixths
