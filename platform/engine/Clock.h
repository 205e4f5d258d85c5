// The source of time that drives the frame loop: the app uses a RealClock, tests and headless runs a
// ManualClock, so that minutes of play pass in milliseconds and every run is repeatable.
#pragma once

namespace sixths {

class Clock {
 public:
  virtual ~Clock() = default;
  // Moves the clock to the next frame and returns its reading, in seconds since the clock began.
  virtual double Tick() = 0;
  // The reading now, without moving to another frame.
  [[nodiscard]] virtual double Now() const = 0;
};

}  // namespace sixths
