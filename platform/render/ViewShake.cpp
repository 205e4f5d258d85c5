#include "platform/render/ViewShake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sixths {

void ViewShake::Start(ImpactStrength strength, double now) {
  const bool heavy = strength == ImpactStrength::Heavy;
  const float amplitude = heavy ? HEAVY_AMPLITUDE : LIGHT_AMPLITUDE;
  if (IsActive(now)) {
    // Compare what is left of the running shake with the new one.
    const double left = 1.0 - (now - start_) / duration_;
    if (static_cast<double>(amplitude_) * left * left > static_cast<double>(amplitude)) return;
  }
  active_ = true;
  start_ = now;
  duration_ = heavy ? HEAVY_SECONDS : LIGHT_SECONDS;
  amplitude_ = amplitude;
}

bool ViewShake::IsActive(double now) const { return active_ && now >= start_ && now - start_ < duration_; }

PixelPoint ViewShake::Offset(double now, PixelSize output) const {
  if (!IsActive(now)) return {};
  const double t = now - start_;
  const double left = 1.0 - t / duration_;
  const double pixels = amplitude_ * std::min(output.width, output.height) * left * left;
  const double phase = 2.0 * std::numbers::pi * FREQUENCY_HZ * t;
  // Mostly sideways, with a smaller vertical wobble out of step so it reads as a jolt, not a slide.
  return PixelPoint{static_cast<float>(pixels * std::sin(phase)), static_cast<float>(0.4 * pixels * std::sin(1.3 * phase + 1.0))};
}

}  // namespace sixths
