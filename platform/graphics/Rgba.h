// An 8-bit straight-alpha colour, the unit every draw call of the render layer takes. Widgets keep
// their own colour type; the scene renderer converts at the boundary.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/engine/Color.h"

namespace sixths {

struct Rgba {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  // 0xRRGGBB, fully opaque.
  [[nodiscard]] static constexpr Rgba FromHex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return Rgba{static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                static_cast<std::uint8_t>(rgb & 0xFF), alpha};
  }
  // An engine colour (float channels, clamped to 0..1).
  [[nodiscard]] static constexpr Rgba FromColor(Color c) {
    return Rgba{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
  }
  [[nodiscard]] constexpr Color ToColor() const {
    return Color(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                 static_cast<float>(a) / 255.f);
  }
  // The same colour with its alpha multiplied by factor (clamped to 0..1).
  [[nodiscard]] constexpr Rgba Faded(float factor) const {
    const float f = std::clamp(factor, 0.0f, 1.0f);
    return Rgba{r, g, b, static_cast<std::uint8_t>(static_cast<float>(a) * f + 0.5f)};
  }
  // Component-wise product, as a tint applies to a sprite's own colours.
  [[nodiscard]] constexpr Rgba Times(Rgba o) const {
    return Rgba{Mul(r, o.r), Mul(g, o.g), Mul(b, o.b), Mul(a, o.a)};
  }
  // Straight interpolation from this colour (t = 0) to other (t = 1).
  [[nodiscard]] constexpr Rgba Lerp(Rgba o, float t) const {
    const float k = std::clamp(t, 0.0f, 1.0f);
    return Rgba{Mix(r, o.r, k), Mix(g, o.g, k), Mix(b, o.b, k), Mix(a, o.a, k)};
  }
  constexpr bool operator==(const Rgba&) const = default;

 private:
  static constexpr std::uint8_t Channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  }
  static constexpr std::uint8_t Mul(std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(x) * y + 127) / 255);
  }
  static constexpr std::uint8_t Mix(std::uint8_t x, std::uint8_t y, float t) {
    return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t + 0.5f);
  }
};

}  // namespace sixths
