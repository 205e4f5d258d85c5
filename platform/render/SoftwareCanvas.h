// Draws into a 32-bit XRGB frame in memory: opaque and blended rectangles, vertical gradients and
// span bitmaps, all clipped to a rectangle. The software drawing path of SdlRenderBackend points it
// at the window's own surface, so nothing is copied before the frame is shown.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/Rgba.h"
#include "platform/render/CoverageBitmap.h"
#include "platform/render/PixelGeometry.h"
#include "platform/render/SpanBitmap.h"

namespace sixths {

struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive
  [[nodiscard]] bool IsEmpty() const { return right <= left || bottom <= top; }
  [[nodiscard]] PixelBox Intersect(const PixelBox& o) const;
  // The pixels a rectangle covers (rounded outwards from pixel centres).
  [[nodiscard]] static PixelBox Covering(const PixelRect& rect);
};

class SoftwareCanvas {
 public:
  // Pixels are rows of 0x00RRGGBB (the top byte is written as 0xFF and otherwise ignored).
  void SetTarget(std::uint32_t* pixels, int width, int height, int pitchPixels);
  void SetClip(const PixelBox& clip);
  void ClearClip();
  [[nodiscard]] const PixelBox& Clip() const { return clip_; }

  void FillRect(const PixelRect& rect, Rgba color);
  void FillGradient(const PixelRect& rect, Rgba top, Rgba bottom);
  // FillGradient of opaque colours followed by a FillRect of each veil over the same pixels, in one
  // pass: each row is one colour, so the veils are blended in once per row.
  void FillGradientVeiled(const PixelRect& rect, Rgba top, Rgba bottom, const Rgba* veils, int count);
  // A FillRect of each colour over the whole clip, one after the other, row by row.
  void FillVeils(const Rgba* veils, int count);
  // The bitmap with its top-left pixel at (x, y), its opacity scaled by alpha.
  void Blit(const SpanBitmap& bitmap, int x, int y, std::uint8_t alpha);
  // The same for a one-colour bitmap: the pixels Blit draws for that bitmap's premultiplied pixels.
  void BlitCoverage(const CoverageBitmap& bitmap, int x, int y, std::uint8_t alpha);
  // The bitmap stretched onto the rectangle (nearest pixel), for pictures caught mid-animation.
  void BlitScaled(const SpanBitmap& bitmap, const PixelRect& destination, std::uint8_t alpha);
  // The bitmap turned counter-clockwise by degrees about `pivot` (a point in bitmap pixels), which
  // lands on `centre` of the frame; sampled bilinearly, for pictures that are turning. Each frame
  // pixel depends only on its own position, so drawing a part of it under a smaller clip gives the
  // same pixels as drawing all of it.
  // `zoom` sizes the bitmap up or down about the pivot as well (a picture turning while it grows).
  void BlitRotated(const SpanBitmap& bitmap, PixelPoint pivot, PixelPoint centre, float degrees, std::uint8_t alpha,
                   float zoom = 1.0f);
  // The frame pixels BlitRotated may touch, before clipping.
  [[nodiscard]] static PixelBox RotatedBounds(const SpanBitmap& bitmap, PixelPoint pivot, PixelPoint centre, float degrees,
                                              float zoom = 1.0f);

  [[nodiscard]] std::uint32_t* Pixels() const { return pixels_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int Pitch() const { return pitch_; }

 private:
  void FillRow(std::uint32_t* row, int from, int to, Rgba color);

  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  PixelBox clip_{};
  // BlitRotated's tables of the bitmaps turned last: for each pair of neighbouring bitmap rows, the
  // columns holding anything, and the same over the rows near it. A few are kept, the least lately
  // used making way: the emblem turns six bitmaps, each again in every band of rows it lies in.
  struct Reach {
    std::uint64_t serial = 0;
    std::uint64_t used = 0;
    std::vector<int> table;
  };
  static constexpr std::size_t REACH_TABLES = 8;
  std::array<Reach, REACH_TABLES> reaches_{};
  std::uint64_t reachUses_ = 0;
  // BlitCoverage's premultiplied colour at each coverage, at the opacity it was last asked for.
  std::array<std::uint32_t, 256> shades_{};
  std::uint32_t shadesKey_ = 0;
};

}  // namespace sixths
