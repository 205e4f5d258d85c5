/*
 * Moves a stored time forward by the step plus any pending jump, which one tick consumes.
 */
#include "platform/engine/ManualClock.h"

#include "platform/engine/Debug.h"

namespace sixths {

double ManualClock::Tick() {
  // Grouped exactly as in NextReading, since regrouped floating-point sums can differ.
  now_ = now_ + (step_ + pending_);
  pending_ = 0.0;
  return now_;
}

void ManualClock::SetStep(double step) {
  // The negated test also refuses NaN.
  if (!(step > 0.0)) {
    Debug::LogError("ManualClock::SetStep: the step must be positive; keeping the current step");
    return;
  }
  step_ = step;
}

void ManualClock::Advance(double seconds) {
  if (!(seconds >= 0.0)) {
    Debug::LogError("ManualClock::Advance: time cannot go backwards; ignored");
    return;
  }
  pending_ += seconds;
}

}  // namespace sixths
