// Points, sizes and rectangles in output pixels (origin top left, y down), the coordinates of every
// draw call and pointer event of the render layer. The scene renderer maps transforms onto them.
#pragma once

namespace sixths {

struct PixelPoint {
  float x = 0;
  float y = 0;
  constexpr bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  [[nodiscard]] constexpr bool Contains(PixelPoint p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  [[nodiscard]] constexpr PixelPoint Center() const { return {x + width / 2, y + height / 2}; }
  // The overlap of two rectangles; empty (zero size) when they do not meet.
  [[nodiscard]] constexpr PixelRect Intersect(const PixelRect& o) const {
    const float left = x > o.x ? x : o.x;
    const float top = y > o.y ? y : o.y;
    const float right = (x + width) < (o.x + o.width) ? (x + width) : (o.x + o.width);
    const float bottom = (y + height) < (o.y + o.height) ? (y + height) : (o.y + o.height);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
  }
  constexpr bool operator==(const PixelRect&) const = default;
};

}  // namespace sixths
