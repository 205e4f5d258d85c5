// Keeps the main loop at a steady frame rate when presenting does not wait for the display (the
// software renderer, or vsync refused): after each frame the loop sleeps until the next frame is due.
// With working vsync the present has already waited and the pacer sleeps about nothing.
#pragma once

#include <chrono>

namespace sixths {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr double TARGET_FRAME_RATE = 60.0;

  explicit FramePacer(double framesPerSecond = TARGET_FRAME_RATE);

  // The time to wait after a frame finished at now. A loop more than one frame late starts a new
  // schedule from now instead of rushing to catch up.
  [[nodiscard]] Clock::duration WaitAfterFrame(Clock::time_point now);
  // Sleeps for WaitAfterFrame(now).
  void Pace();
  [[nodiscard]] Clock::duration Period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace sixths
