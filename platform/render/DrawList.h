// One frame of the software path as a list of canvas operations, each with the pixels it may touch.
// SurfaceFramePainter records a frame into one, compares it with the last frame's and redraws only
// where the two differ (DirtyRegion); replaying the list under a clip draws exactly the pixels a
// full draw would there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/DirtyRegion.h"
#include "platform/render/SoftwareCanvas.h"

namespace sixths {

struct DrawOp {
  enum class Kind : std::uint8_t { Fill, Gradient, Blit, BlitScaled, BlitRotated, BlitCoverage };
  Kind kind = Kind::Fill;
  std::uint8_t alpha = 255;
  // The canvas clip the operation was drawn under, and the pixels it may touch inside it.
  PixelBox clip{};
  PixelBox bounds{};
  // Fill and Gradient: the rectangle; BlitScaled: the destination.
  PixelRect rect{};
  // Fill: the colour; Gradient: top and bottom.
  Rgba first{};
  Rgba second{};
  // Valid until the caches are trimmed, which happens between frames; compared by its serial.
  const SpanBitmap* bitmap = nullptr;
  // BlitCoverage's bitmap instead, with the same lifetime.
  const CoverageBitmap* coverage = nullptr;
  std::uint64_t bitmapSerial = 0;
  // Blit and BlitCoverage: the bitmap's top-left pixel.
  int x = 0;
  int y = 0;
  // BlitRotated.
  PixelPoint pivot{};
  PixelPoint centre{};
  float degrees = 0;
  // BlitRotated: the bitmap drawn this much larger (a picture turning while its size changes).
  float scale = 1;

  // Same pixels when drawn on the same frame (everything but the bitmap's address).
  [[nodiscard]] bool SameAs(const DrawOp& o) const;
  [[nodiscard]] std::uint64_t Hash() const;
  // True when the operation alone paints every pixel of `box` opaquely.
  [[nodiscard]] bool CoversOpaquely(const PixelBox& box) const;
  void DrawOn(SoftwareCanvas& canvas) const;
};

class DrawList {
 public:
  // Rows of a box under a backdrop drawn together, from what lies below to the backdrop over it.
  static constexpr int BAND_ROWS = 32;

  void Clear() { ops_.clear(); }
  // Keeps the operation unless it touches no pixel.
  void Add(const DrawOp& op);
  [[nodiscard]] const std::vector<DrawOp>& Ops() const { return ops_; }
  void Swap(DrawList& other) noexcept { ops_.swap(other.ops_); }

  // Adds to `dirty` the bounds of every operation of `before` or `now` that the other lacks. What
  // is left out is a sequence the two lists share in the same order, so outside the dirty boxes
  // both frames have the same pixels.
  void Differences(const DrawList& before, DirtyRegion& dirty);

  // Draws every operation that touches the box, clipped to it, on `clear` where the first one does
  // not paint the whole box: the pixels of drawing each operation in turn under its clip.
  void Replay(SoftwareCanvas& canvas, const PixelBox& box, Rgba clear);

 private:
  // Translucent fills that cover the whole box after an opaque gradient that starts the list (the
  // dimmed backdrops of screens) divide the operations into levels: level L ends with the L-th
  // fill, and what follows the last one is a level of its own under a transparent fill. DrawLevel
  // draws levels 0..level within `box` and then the fills of levels level+1..pending over it,
  // BAND_ROWS rows at a time where its operations lie; wherever a level's own operations do not
  // reach, its fill is only blended into what the level below leaves, so the gradient and the
  // fills above it are written in one pass, once per row.
  void DrawLevel(SoftwareCanvas& canvas, const PixelBox& box, std::size_t level, std::size_t pending);
  void DrawClipped(SoftwareCanvas& canvas, const PixelBox& box, std::size_t from, std::size_t to) const;

  std::vector<DrawOp> ops_;
  // Scratch of Replay: the index of each level's fill (0: the gradient) and its colour, and for each
  // level the boxes its operations lie in, the rows at which that changes and the boxes across a row.
  std::vector<std::size_t> veils_;
  std::vector<Rgba> veilColours_;
  struct LevelScratch {
    DirtyRegion covered;
    std::vector<int> bands;
    std::vector<PixelBox> across;
  };
  std::vector<LevelScratch> levels_;
  // Hash and index of each operation of `before`, sorted, for finding a match further on.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> index_;
};

}  // namespace sixths
