#include "platform/render/FramePacer.h"

#include <thread>

namespace sixths {

FramePacer::FramePacer(double framesPerSecond)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))) {}

FramePacer::Clock::duration FramePacer::WaitAfterFrame(Clock::time_point now) {
  if (!started_) {
    // The schedule starts with the first frame; the first frame itself is not held back.
    started_ = true;
    next_ = now;
    return Clock::duration::zero();
  }
  next_ += period_;
  if (now > next_) {
    // Late: a long frame or a stall. Start a fresh schedule rather than running frames back to back.
    next_ = now;
    return Clock::duration::zero();
  }
  return next_ - now;
}

void FramePacer::Pace() {
  const Clock::duration wait = WaitAfterFrame(Clock::now());
  if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
}

}  // namespace sixths
