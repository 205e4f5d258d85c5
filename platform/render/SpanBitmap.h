// A premultiplied picture ready for the software canvas: its rows are cut into runs of opaque and
// of partly transparent pixels (fully transparent ones are skipped), so a blit copies the opaque
// runs whole and blends only the anti-aliased rims. A picture that is mostly one flat colour (a
// panel, a box) keeps its long single-coloured runs as a colour and a length, and only the other
// runs' pixels: a popup's card the size of the screen then costs its rim, not its area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Rgba.h"
#include "platform/render/ShapeRasterizer.h"

namespace sixths {

// A number no bitmap made before in this process had.
[[nodiscard]] std::uint64_t NewBitmapSerial();

class SpanBitmap {
 public:
  struct Run {
    std::uint32_t x;
    std::uint32_t length;
    // The run's first pixel in Pixels(); for a fill run, its one opaque colour instead.
    std::uint32_t offset;
    bool opaque;
    bool fill;
  };

  SpanBitmap() = default;
  // The straight-alpha image with its colours multiplied by tint (alpha of tint ignored).
  [[nodiscard]] static SpanBitmap FromStraight(const RasterImage& image, Rgba tint);
  // The same from an image given a row at a time: `placement` has its size and position (its
  // pixels are not read) and `straightRow` writes row y's straight-alpha pixels, each row once, in
  // order. Only one row of the image is held at a time.
  [[nodiscard]] static SpanBitmap FromRows(const RasterImage& placement, Rgba tint,
                                           const std::function<void(int y, std::uint32_t* row)>& straightRow);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Placement of the bitmap relative to the top-left of the box it was drawn for.
  [[nodiscard]] int Left() const { return left_; }
  [[nodiscard]] int Top() const { return top_; }
  [[nodiscard]] bool IsEmpty() const { return runs_.empty(); }
  // The stored pixels the runs point into.
  [[nodiscard]] const std::uint32_t* Pixels() const { return pixels_.data(); }
  // Every pixel, row by row (Width() a row), for samplers that read any texel (turned and scaled
  // blits). A bitmap kept as runs makes this copy at the first call and keeps it; main thread only.
  [[nodiscard]] const std::uint32_t* Texels() const;
  [[nodiscard]] const std::uint32_t* Row(int y) const { return Texels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  // False when only the runs' pixels are stored.
  [[nodiscard]] bool Dense() const { return dense_; }
  // Runs of row y: [RunsBegin(y), RunsEnd(y)).
  [[nodiscard]] const Run* RunsBegin(int y) const { return runs_.data() + rowRuns_[static_cast<std::size_t>(y)]; }
  [[nodiscard]] const Run* RunsEnd(int y) const { return runs_.data() + rowRuns_[static_cast<std::size_t>(y) + 1]; }
  [[nodiscard]] std::size_t Bytes() const { return (pixels_.size() + texels_.size()) * 4 + runs_.size() * sizeof(Run); }
  // A number no other bitmap made in this process has, so a frame can tell "the same picture" from
  // "a picture that happens to live at the same address" when it compares itself with the last one.
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int left_ = 0;
  int top_ = 0;
  std::uint64_t serial_ = 0;
  bool dense_ = true;
  std::vector<std::uint32_t> pixels_;
  // Texels() of a bitmap kept as runs, made when first asked for.
  mutable std::vector<std::uint32_t> texels_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> rowRuns_;
};

}  // namespace sixths
