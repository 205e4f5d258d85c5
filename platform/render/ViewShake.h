// The desktop form of a haptic impact: the whole view jolts sideways for a moment and settles.
// DesktopHaptics starts shakes; the main loop asks for the offset each frame and hands it to the
// render back-end. Time is passed in (seconds of real time), so tests step it on a manual clock.
#pragma once

#include "platform/render/PixelGeometry.h"

namespace sixths {

enum class ImpactStrength { Light, Heavy };

class ViewShake {
 public:
  // Amplitude as a share of the output's shorter side, and how long each impact lasts.
  static constexpr float LIGHT_AMPLITUDE = 0.006f;
  static constexpr float HEAVY_AMPLITUDE = 0.018f;
  static constexpr double LIGHT_SECONDS = 0.12;
  static constexpr double HEAVY_SECONDS = 0.3;
  static constexpr double FREQUENCY_HZ = 26.0;

  // Starts an impact at time now. A weaker impact does not cut short a stronger one in progress.
  void Start(ImpactStrength strength, double now);
  // The view's displacement at time now, in pixels of an output of the given size; zero when still.
  [[nodiscard]] PixelPoint Offset(double now, PixelSize output) const;
  [[nodiscard]] bool IsActive(double now) const;
  void Stop() { active_ = false; }

 private:
  bool active_ = false;
  double start_ = 0.0;
  double duration_ = 0.0;
  float amplitude_ = 0.0f;
};

}  // namespace sixths
