#include "platform/engine/Routine.h"

#include "platform/engine/Coroutine.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"

namespace sixths {

using Kind = RoutineScheduler::WaitKind;

void NextFrame::await_suspend(std::coroutine_handle<> handle) const { RoutineScheduler::Park(handle, Kind::NextFrame); }

void WaitForSeconds::await_suspend(std::coroutine_handle<> handle) const {
  RoutineScheduler::Park(handle, Kind::GameTime, Time::timeAsDouble() + seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> handle) const {
  RoutineScheduler::Park(handle, Kind::RealTime, Time::realtimeAsDouble() + seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<> handle) {
  RoutineScheduler::Park(handle, Kind::Until, 0.0, predicate);
}

void WaitWhile::await_suspend(std::coroutine_handle<> handle) {
  RoutineScheduler::Park(handle, Kind::While, 0.0, predicate);
}

void EndOfFrame::await_suspend(std::coroutine_handle<> handle) const { RoutineScheduler::Park(handle, Kind::EndOfFrame); }

bool Coroutine::IsRunning() const { return RoutineScheduler::IsRunning(id_); }

void Coroutine::await_suspend(std::coroutine_handle<> handle) const {
  RoutineScheduler::Park(handle, Kind::Routine, 0.0, {}, id_);
}

}  // namespace sixths
