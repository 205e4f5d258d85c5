// A picture of one colour (a rendered text) for the software canvas: one byte of coverage a pixel
// and the colour, a quarter of the bytes of the same picture as premultiplied pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Rgba.h"
#include "platform/render/ShapeRasterizer.h"

namespace sixths {

class CoverageBitmap {
 public:
  CoverageBitmap() = default;
  // Each pixel's alpha of the straight-alpha image as its coverage, in `colour` (its alpha
  // ignored). The image's colour channels are not read: a text is rendered white.
  [[nodiscard]] static CoverageBitmap FromStraight(const RasterImage& image, Rgba colour);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // True when no pixel is covered at all.
  [[nodiscard]] bool IsEmpty() const { return coverage_.empty(); }
  [[nodiscard]] Rgba Colour() const { return colour_; }
  // Width() coverage bytes of row y.
  [[nodiscard]] const std::uint8_t* Row(int y) const {
    return coverage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  [[nodiscard]] std::size_t Bytes() const { return coverage_.size(); }
  // Unique among the bitmaps of this process (SpanBitmap's included), like SpanBitmap::Serial.
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }

 private:
  int width_ = 0;
  int height_ = 0;
  Rgba colour_{};
  std::uint64_t serial_ = 0;
  std::vector<std::uint8_t> coverage_;
};

}  // namespace sixths
