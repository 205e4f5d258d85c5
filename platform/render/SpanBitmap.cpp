#include "platform/render/SpanBitmap.h"

#include <atomic>

namespace sixths {
namespace {

std::atomic<std::uint64_t> lastSerial{0};

}  // namespace

SpanBitmap SpanBitmap::FromStraight(const RasterImage& image, Rgba tint) {
  SpanBitmap out;
  out.width_ = image.width;
  out.height_ = image.height;
  out.left_ = image.left;
  out.top_ = image.top;
  out.serial_ = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  out.pixels_.resize(image.pixels.size());
  out.rowRuns_.reserve(static_cast<std::size_t>(image.height) + 1);
  for (int y = 0; y < image.height; ++y) {
    out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));
    int runStart = -1;
    bool runOpaque = false;
    for (int x = 0; x <= image.width; ++x) {
      std::uint32_t a = 0;
      if (x < image.width) {
        const std::uint32_t p = image.At(x, y);
        a = p >> 24;
        const std::uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255 * a / 255;
        const std::uint32_t g = ((p >> 8) & 0xFF) * tint.g / 255 * a / 255;
        const std::uint32_t b = (p & 0xFF) * tint.b / 255 * a / 255;
        out.pixels_[static_cast<std::size_t>(y * image.width + x)] = a << 24 | r << 16 | g << 8 | b;
      }
      const bool opaque = a == 255;
      const bool visible = a != 0;
      if (runStart >= 0 && (!visible || opaque != runOpaque)) {
        out.runs_.push_back(Run{static_cast<std::uint32_t>(runStart), static_cast<std::uint32_t>(x - runStart), runOpaque});
        runStart = -1;
      }
      if (visible && runStart < 0) {
        runStart = x;
        runOpaque = opaque;
      }
    }
  }
  out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));
  return out;
}

}  // namespace sixths
