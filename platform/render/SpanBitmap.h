// A premultiplied picture ready for the software canvas: its rows are cut into runs of opaque and
// of partly transparent pixels (fully transparent ones are skipped), so a blit copies the opaque
// runs whole and blends only the anti-aliased rims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Rgba.h"
#include "platform/render/ShapeRasterizer.h"

namespace sixths {

class SpanBitmap {
 public:
  struct Run {
    std::uint32_t x;
    std::uint32_t length;
    bool opaque;
  };

  SpanBitmap() = default;
  // The straight-alpha image with its colours multiplied by tint (alpha of tint ignored).
  [[nodiscard]] static SpanBitmap FromStraight(const RasterImage& image, Rgba tint);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Placement of the bitmap relative to the top-left of the box it was drawn for.
  [[nodiscard]] int Left() const { return left_; }
  [[nodiscard]] int Top() const { return top_; }
  [[nodiscard]] bool IsEmpty() const { return runs_.empty(); }
  [[nodiscard]] const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  // Runs of row y: [RunsBegin(y), RunsEnd(y)).
  [[nodiscard]] const Run* RunsBegin(int y) const { return runs_.data() + rowRuns_[static_cast<std::size_t>(y)]; }
  [[nodiscard]] const Run* RunsEnd(int y) const { return runs_.data() + rowRuns_[static_cast<std::size_t>(y) + 1]; }
  [[nodiscard]] std::size_t Bytes() const { return pixels_.size() * 4 + runs_.size() * sizeof(Run); }
  // A number no other bitmap made in this process has, so a frame can tell "the same picture" from
  // "a picture that happens to live at the same address" when it compares itself with the last one.
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int left_ = 0;
  int top_ = 0;
  std::uint64_t serial_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> rowRuns_;
};

}  // namespace sixths
