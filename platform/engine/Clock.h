// The source of time that drives the frame loop: the app uses a RealClock, tests and headless runs a
// ManualClock, so that minutes of play pass in milliseconds and every run is repeatable.
#pragma once

#include <optional>

namespace sixths {

class Clock {
 public:
  virtual ~Clock() = default;
  // Moves the clock to the next frame and returns its reading, in seconds since the clock began.
  virtual double Tick() = 0;
  // The reading now, without moving to another frame.
  [[nodiscard]] virtual double Now() const = 0;
  // What the next Tick will read, for a clock that knows it in advance (idle skipping looks ahead).
  [[nodiscard]] virtual std::optional<double> NextReading() const { return std::nullopt; }
};

}  // namespace sixths
