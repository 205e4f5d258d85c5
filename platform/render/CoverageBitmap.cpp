#include "platform/render/CoverageBitmap.h"

#include <algorithm>

#include "platform/render/SpanBitmap.h"

namespace sixths {

CoverageBitmap CoverageBitmap::FromStraight(const RasterImage& image, Rgba colour) {
  CoverageBitmap out;
  out.width_ = std::max(image.width, 0);
  out.height_ = std::max(image.height, 0);
  out.colour_ = Rgba{colour.r, colour.g, colour.b, 255};
  out.serial_ = NewBitmapSerial();
  const std::size_t area = static_cast<std::size_t>(out.width_) * static_cast<std::size_t>(out.height_);
  out.coverage_.resize(area);
  bool covered = false;
  for (std::size_t i = 0; i < area; ++i) {
    const auto a = static_cast<std::uint8_t>(image.pixels[i] >> 24);
    out.coverage_[i] = a;
    covered = covered || a != 0;
  }
  if (!covered) out.coverage_ = {};
  return out;
}

}  // namespace sixths
