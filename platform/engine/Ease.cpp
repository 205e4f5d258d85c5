/*
 * Computes eased progress for a curve chosen by enum value. Evaluate settles both ends first, then
 * applies the formula for the curve. The bounce and elastic families are each built from a single
 * Out helper: the In form mirrors it, and the InOut form joins a mirrored half to a plain half,
 * meeting at 0.5.
 */
#include "platform/engine/Ease.h"

#include <cmath>
#include <numbers>

namespace sixths {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Constants of the classic bounce curve: four parabolic arcs of falling height.
constexpr float BOUNCE_SCALE = 7.5625f;
constexpr float BOUNCE_DIVISOR = 2.75f;
// Period of the elastic curves, in units of the tween's length.
constexpr float ELASTIC_PERIOD = 0.3f;

// Each arc is a parabola shifted to its own low point, and neighbours meet at 1. At t = 1/2.75 the
// first gives 7.5625 / 7.5625 = 1, and the second 0.25 + 0.75 = 1.
float OutBounce(float t) {
  if (t < 1.f / BOUNCE_DIVISOR) return BOUNCE_SCALE * t * t;
  if (t < 2.f / BOUNCE_DIVISOR) {
    t -= 1.5f / BOUNCE_DIVISOR;
    return BOUNCE_SCALE * t * t + 0.75f;
  }
  if (t < 2.5f / BOUNCE_DIVISOR) {
    t -= 2.25f / BOUNCE_DIVISOR;
    return BOUNCE_SCALE * t * t + 0.9375f;
  }
  t -= 2.625f / BOUNCE_DIVISOR;
  return BOUNCE_SCALE * t * t + 0.984375f;
}

float OutElastic(float t) {
  // The formula misses the end slightly, giving about 1.0005 at t = 1, so both ends are pinned.
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  return std::pow(2.f, -10.f * t) * std::sin((t - ELASTIC_PERIOD / 4.f) * (2.f * PI) / ELASTIC_PERIOD) + 1.f;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  // Progress outside the range is held at the ends. This also makes the ends exact where a formula
  // is not: InExpo would give 2^-10 at 0.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  constexpr float s = BACK_OVERSHOOT;
  // InOutBack squeezes each half into half the time and height, so it uses a larger overshoot; at
  // t = 0.25 it dips to about -0.1.
  constexpr float s2 = BACK_OVERSHOOT * 1.525f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.f - std::cos(t * PI / 2.f);
    case Ease::OutSine: return std::sin(t * PI / 2.f);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1.f) / 2.f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
    case Ease::InOutQuart: return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
    case Ease::InExpo: return std::pow(2.f, 10.f * t - 10.f);
    case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
    case Ease::InBack: return (s + 1.f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1.f;
      return 1.f + (s + 1.f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((s2 + 1.f) * 2.f * t - s2)) / 2.f
                      : (std::pow(2.f * t - 2.f, 2.f) * ((s2 + 1.f) * (t * 2.f - 2.f) + s2) + 2.f) / 2.f;
    case Ease::InElastic: return 1.f - OutElastic(1.f - t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic:
      return t < 0.5f ? (1.f - OutElastic(1.f - 2.f * t)) / 2.f : (1.f + OutElastic(2.f * t - 1.f)) / 2.f;
    case Ease::InBounce: return 1.f - OutBounce(1.f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // For t = 0.25 the first half takes OutBounce(0.5) = 0.765625 and returns (1 - 0.765625) /
      // 2, about 0.117.
      return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
  }
  // Reached only by a value outside the enumerators, which is then treated as linear.
  return t;
}

}  // namespace sixths
