// A clock that moves only when the frame loop ticks it: each Tick advances it by a fixed step (1/60 s
// unless told otherwise), and Advance adds a one-off jump to the next tick. Used by tests and headless
// runs; realtime and game time then both follow the step.
#pragma once

#include "platform/engine/Clock.h"

namespace sixths {

class ManualClock final : public Clock {
 public:
  static constexpr double DEFAULT_STEP = 1.0 / 60.0;

  explicit ManualClock(double step = DEFAULT_STEP) : step_(step) {}

  double Tick() override;
  [[nodiscard]] double Now() const override { return now_; }
  // The same arithmetic as Tick, so the look-ahead reads exactly what the tick will.
  [[nodiscard]] std::optional<double> NextReading() const override { return now_ + (step_ + pending_); }

  [[nodiscard]] double step() const { return step_; }
  // A step that is not positive is refused with an error line.
  void SetStep(double step);
  // Adds `seconds` to the next tick (on top of the step): the next frame sees a long delta.
  void Advance(double seconds);

 private:
  double step_;
  double pending_ = 0.0;
  double now_ = 0.0;
};

}  // namespace sixths
