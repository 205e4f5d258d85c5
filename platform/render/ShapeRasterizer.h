// Draws a ShapeDesc into an ARGB bitmap on the CPU, with analytic anti-aliasing from signed
// distances. The SDL back-end calls it once per look, size and angle and keeps the result as a
// texture; tests call it directly to check the geometry without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/ShapeDesc.h"
#include "platform/render/DrawCommands.h"

namespace sixths {

struct RasterRequest {
  ShapeDesc shape;
  // The box the shape is laid out in; round shapes use the shorter side as their diameter.
  int boxWidth = 0;
  int boxHeight = 0;
  // Counter-clockwise on screen, about the centre of the box.
  float rotationDegrees = 0.0f;
  // The part of the picture a fill amount keeps, in the picture's own (unrotated) frame.
  FillMask fill{};
};

struct RasterImage {
  int width = 0;
  int height = 0;
  // Position of the bitmap's top-left pixel relative to the box's top-left corner; the bitmap is
  // cropped to the rotated shape, so this may be inside the box or (rotated) outside it.
  int left = 0;
  int top = 0;
  // Row-major 0xAARRGGBB, straight (not premultiplied) alpha.
  std::vector<std::uint32_t> pixels;

  [[nodiscard]] std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  [[nodiscard]] std::uint8_t AlphaAt(int x, int y) const { return static_cast<std::uint8_t>(At(x, y) >> 24); }
};

// The same pixels as ShapeRasterizer::Rasterize, one row at a time, for callers that keep the picture
// in another form and need not hold its whole area while it is made.
class ShapeRows {
 public:
  explicit ShapeRows(const RasterRequest& request);
  ~ShapeRows();
  ShapeRows(const ShapeRows&) = delete;
  ShapeRows& operator=(const ShapeRows&) = delete;

  // Size and placement of the image, with no pixels.
  [[nodiscard]] const RasterImage& Placement() const { return placement_; }
  // Writes row `row` (0 at the top, Placement().width pixels) to `out`.
  void Row(int row, std::uint32_t* out) const;

 private:
  struct State;
  RasterImage placement_;
  std::unique_ptr<State> state_;
};

class ShapeRasterizer {
 public:
  [[nodiscard]] static RasterImage Rasterize(const RasterRequest& request);

  // Signed distance in pixels from a point to the shape's edge (negative inside), in the shape's own
  // frame: origin at the box centre, x right, y up, unrotated. halfWidth and halfHeight are the box's.
  [[nodiscard]] static float SignedDistance(const ShapeDesc& shape, float x, float y, float halfWidth,
                                            float halfHeight);
};

}  // namespace sixths
