// An axis-aligned rectangle by position and size, as the engine's screen and layout APIs use it
// (Screen.safeArea, RectTransform.rect). In screen space the origin is the lower-left corner.
#pragma once

#include "platform/engine/Vector2.h"

namespace sixths {

struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  constexpr Rect() = default;
  constexpr Rect(float xValue, float yValue, float w, float h) : x(xValue), y(yValue), width(w), height(h) {}

  [[nodiscard]] constexpr float xMin() const { return x; }
  [[nodiscard]] constexpr float yMin() const { return y; }
  [[nodiscard]] constexpr float xMax() const { return x + width; }
  [[nodiscard]] constexpr float yMax() const { return y + height; }
  [[nodiscard]] constexpr Vector2 position() const { return {x, y}; }
  [[nodiscard]] constexpr Vector2 size() const { return {width, height}; }
  [[nodiscard]] constexpr Vector2 center() const { return {x + width / 2.f, y + height / 2.f}; }
  // Inclusive of the lower edges, exclusive of the upper ones.
  [[nodiscard]] constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < xMax() && p.y < yMax(); }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace sixths
