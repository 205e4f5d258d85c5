/*
 * Rasterises shapes and samples the resulting alpha and colour at chosen points. An image may be
 * cropped to its shape, and its left and top say where it sits in the requested box, so the checks
 * think in box coordinates and translate: Polar turns an angle and a radius into a box point, and
 * AlphaAtBoxPoint looks that point up.
 */
#include "platform/render/ShapeRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace sixths {
namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

ShapeDesc PieceSector() {
  ShapeDesc s;
  s.kind = ShapeKind::Sector;
  s.inner = 0.3f;
  s.span = 60.0f;
  s.gap = 0.04f;
  s.corner = 0.05f;
  s.fill = Rgba::FromHex(0xFF6B6B);
  s.accent = Rgba::FromHex(0xFF6B6B);
  return s;
}

// Alpha of the rasterised image at a point given relative to the box's top-left corner.
int AlphaAtBoxPoint(const RasterImage& image, float bx, float by) {
  // floor rather than a plain cast, so that -0.5 becomes -1 and not 0. With left = -2, box x 0 is
  // image column 2; a point beyond the image counts as transparent.
  const int x = static_cast<int>(std::floor(bx)) - image.left;
  const int y = static_cast<int>(std::floor(by)) - image.top;
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  return image.AlphaAt(x, y);
}

// A point at the given counter-clockwise angle from "up" and radius fraction, in box pixels.
std::pair<float, float> Polar(int box, float degreesFromUp, float radiusFraction) {
  // For a box of 200, angle 0 and fraction 0.65 this gives r = 65 and the point (100, 35); y is
  // subtracted because it grows downwards.
  const float r = radiusFraction * static_cast<float>(box) / 2.0f;
  const float a = (90.0f + degreesFromUp) * DEG;
  return {static_cast<float>(box) / 2.0f + r * std::cos(a), static_cast<float>(box) / 2.0f - r * std::sin(a)};
}

TEST(ShapeRasterizerTest, SectorTurnedToEachPositionCoversOnlyThatSixth) {
  constexpr int BOX = 200;
  for (int position = 0; position < 6; ++position) {
    SCOPED_TRACE("position " + std::to_string(position));
    RasterRequest request{PieceSector(), BOX, BOX, position * 60.0f, {}};
    const RasterImage image = ShapeRasterizer::Rasterize(request);
    for (int other = 0; other < 6; ++other) {
      const auto [x, y] = Polar(BOX, other * 60.0f, 0.65f);
      EXPECT_EQ(AlphaAtBoxPoint(image, x, y), other == position ? 255 : 0) << "middle of sixth " << other;
    }
    // The hole in the middle stays empty, and so does the gap on the sixth's border.
    const auto [cx, cy] = Polar(BOX, position * 60.0f, 0.1f);
    EXPECT_EQ(AlphaAtBoxPoint(image, cx, cy), 0);
    const auto [gx, gy] = Polar(BOX, position * 60.0f + 30.0f, 0.65f);
    EXPECT_EQ(AlphaAtBoxPoint(image, gx, gy), 0);
  }
}

TEST(ShapeRasterizerTest, EdgesAreAntiAliased) {
  ShapeDesc disc;
  disc.kind = ShapeKind::Disc;
  const RasterImage image = ShapeRasterizer::Rasterize({disc, 101, 101, 0.0f, {}});
  int partial = 0;
  for (int x = 0; x < image.width; ++x) {
    for (int y = 0; y < image.height; ++y) {
      const int a = image.AlphaAt(x, y);
      if (a > 0 && a < 255) ++partial;
    }
  }
  // About one ramp pixel per pixel of circumference.
  EXPECT_GT(partial, 200);
  // The circumference is about 3.14 * 101 = 317 pixels; the two limits are wide but catch both
  // hard edges and a blurred disc.
  EXPECT_LT(partial, 900);
  EXPECT_EQ(AlphaAtBoxPoint(image, 50.5f, 50.5f), 255);
  // (2, 2) is about 69 pixels from the centre, well outside the radius of 50.5.
  EXPECT_EQ(AlphaAtBoxPoint(image, 2.0f, 2.0f), 0);
}

TEST(ShapeRasterizerTest, CroppedBitmapOfASectorIsMuchSmallerThanItsBox) {
  const RasterImage image = ShapeRasterizer::Rasterize({PieceSector(), 300, 300, 0.0f, {}});
  // The upright sixth is about 150 pixels wide and 111 high, roughly 16,700 pixels against the
  // limit of 30,000.
  EXPECT_LT(image.width * image.height, 300 * 300 / 3);
  // Only the anti-aliasing margin may stick out of the box.
  EXPECT_GE(image.left, -3);
  EXPECT_GE(image.top, -3);
}

TEST(ShapeRasterizerTest, FillMasksKeepTheRightPart) {
  struct Row {
    const char* name;
    FillMask fill;
    float keptX, keptY, cutX, cutY;  // fractions of the box, y down
  };
  // Each mask gives the method, the amount, the origin and the clockwise flag. Vertical 0.3 from
  // origin 0 keeps the lowest 30 %, so y = 0.9 stays and 0.5 is cut; a radial quarter from origin
  // 2, the top, keeps the top right when clockwise and the top left when not.
  const Row rows[] = {
      {"horizontal from left", {FillMethod::Horizontal, 0.5f, 0, true}, 0.25f, 0.5f, 0.75f, 0.5f},
      {"horizontal from right", {FillMethod::Horizontal, 0.5f, 1, true}, 0.75f, 0.5f, 0.25f, 0.5f},
      {"vertical from bottom", {FillMethod::Vertical, 0.3f, 0, true}, 0.5f, 0.9f, 0.5f, 0.5f},
      {"vertical from top", {FillMethod::Vertical, 0.3f, 1, true}, 0.5f, 0.1f, 0.5f, 0.5f},
      {"radial from top clockwise", {FillMethod::Radial360, 0.25f, 2, true}, 0.7f, 0.3f, 0.3f, 0.3f},
      {"radial from top counter-clockwise", {FillMethod::Radial360, 0.25f, 2, false}, 0.3f, 0.3f, 0.7f, 0.3f},
      {"radial from bottom clockwise", {FillMethod::Radial360, 0.25f, 0, true}, 0.3f, 0.7f, 0.7f, 0.7f},
  };
  ShapeDesc square;
  square.kind = ShapeKind::RoundedRect;
  square.corner = 0.1f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RasterImage image = ShapeRasterizer::Rasterize({square, 100, 100, 0.0f, row.fill});
    EXPECT_EQ(AlphaAtBoxPoint(image, row.keptX * 100, row.keptY * 100), 255);
    EXPECT_EQ(AlphaAtBoxPoint(image, row.cutX * 100, row.cutY * 100), 0);
  }
}

TEST(ShapeRasterizerTest, EveryIconDrawsAPictureInsideItsBox) {
  // The loop walks the enum's values, so an icon is tested only if its value lies between Pause
  // and Lightbulb.
  for (int i = static_cast<int>(IconKind::Pause); i <= static_cast<int>(IconKind::Lightbulb); ++i) {
    SCOPED_TRACE("icon " + std::to_string(i));
    ShapeDesc icon;
    icon.kind = ShapeKind::Icon;
    icon.icon = static_cast<IconKind>(i);
    const RasterImage image = ShapeRasterizer::Rasterize({icon, 64, 64, 0.0f, {}});
    int covered = 0;
    int outside = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Faint edge pixels count neither as covered nor as outside.
        if (image.AlphaAt(x, y) < 128) continue;
        ++covered;
        const int bx = x + image.left, by = y + image.top;
        if (bx < 0 || by < 0 || bx >= 64 || by >= 64) ++outside;
      }
    }
    // The limits are 341 and 3072 of the box's 4096 pixels: neither an almost empty picture nor a
    // solid block passes.
    EXPECT_GT(covered, 64 * 64 / 12);
    EXPECT_LT(covered, 64 * 64 * 3 / 4);
    EXPECT_EQ(outside, 0);
  }
}

TEST(ShapeRasterizerTest, SlotFaceDrawsDividersBetweenPositionsInTheAccent) {
  ShapeDesc face;
  face.kind = ShapeKind::SlotFace;
  face.dividers = 6;
  face.inner = 0.25f;
  face.fill = Rgba::FromHex(0x203050);
  face.accent = Rgba::FromHex(0xFFFFFF);
  const RasterImage image = ShapeRasterizer::Rasterize({face, 200, 200, 0.0f, {}});
  auto colourAt = [&](float degreesFromUp) {
    const auto [x, y] = Polar(200, degreesFromUp, 0.6f);
    return image.At(static_cast<int>(x) - image.left, static_cast<int>(y) - image.top) & 0xFFFFFFu;
  };
  // Six dividers stand at 30, 90, 150 degrees and so on, so 0 and 60 fall on the plain face. The
  // divider's red only has to exceed 0xC0, which leaves room for some mixing with the face at its
  // edge.
  EXPECT_EQ(colourAt(0.0f), 0x203050u);
  EXPECT_EQ(colourAt(60.0f), 0x203050u);
  EXPECT_GT((colourAt(30.0f) >> 16) & 0xFF, 0xC0u);
}

}  // namespace
}  // namespace sixths
