/*
 * Suspends a coroutine until a real-time deadline or for another routine. Each await parks the
 * handle first, then adds its own detail to the current wait, if there is one.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Coroutine.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"

namespace sixths {

using Kind = RoutineWait::Kind;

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
