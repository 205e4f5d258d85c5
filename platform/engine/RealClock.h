// The wall clock (steady, monotonic) for interactive runs: each frame reads how much real time has
// passed since the clock was made.
#pragma once

#include <chrono>

#include "platform/engine/Clock.h"

namespace sixths {

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}

  double Tick() override { return Now(); }
  [[nodiscard]] double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace sixths
