// The software canvas's blending against the "over" formula, pixel by pixel, on rows whose length
// is not a multiple of the four pixels the vector paths take at a time; and the turned blit's
// promise that a pixel does not depend on the clip it is drawn under.
#include "platform/render/SoftwareCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sixths {
namespace {

// Takes one 8-bit channel of a 0xAARRGGBB pixel: shift 16 is red, 8 green and 0 blue.
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// src (straight alpha, times opacity) over an opaque dst, per channel, in real numbers.
int Expected(std::uint32_t straight, double opacity, std::uint32_t dst, int shift) {
  // For 0x80FF8000 over white at full opacity, a = 128 / 255 = 0.502, so green is 128 * 0.502 +
  // 255 * 0.498 = 191.
  const double a = static_cast<double>(straight >> 24) / 255.0 * opacity;
  return static_cast<int>(std::lround(Channel(straight, shift) * a + Channel(dst, shift) * (1.0 - a)));
}

TEST(SoftwareCanvasTest, TranslucentFillsAndBlitsFollowTheOverFormulaInEveryLane) {
  constexpr int WIDTH = 7;  // one group of four and a remainder of three
  const std::uint32_t below[WIDTH] = {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF80FF00, 0xFF0000FF, 0xFF445566, 0xFFC0C0C0};
  RasterImage image;
  image.width = WIDTH;
  image.height = 1;
  // Alphas differ from pixel to pixel, both in the group of four and in the remainder, so a lane
  // that used its neighbour's alpha would show.
  image.pixels = {0xFFFF0000, 0x80FF8000, 0x4000FF00, 0xC00000FF, 0x10FFFFFF, 0xFF123456, 0x7F7F7F7F};
  const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
  struct Row {
    const char* name;
    std::uint8_t alpha;  // 0: fill with `colour` instead of blitting
    Rgba colour;
  };
  const Row rows[] = {
      {"blit as it is", 255, {}},
      {"blit at 40 % opacity", 102, {}},
      {"translucent fill", 0, Rgba::FromHex(0x0B0F21, 235)},
      {"faint fill", 0, Rgba::FromHex(0xFF8040, 30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint32_t> frame(below, below + WIDTH);
    SoftwareCanvas canvas;
    canvas.SetTarget(frame.data(), WIDTH, 1, WIDTH);
    if (row.alpha == 0) {
      canvas.FillRect(PixelRect{0, 0, WIDTH, 1}, row.colour);
    } else {
      canvas.Blit(bitmap, 0, 0, row.alpha);
    }
    for (int x = 0; x < WIDTH; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x));
      const std::uint32_t src = row.alpha == 0 ? (static_cast<std::uint32_t>(row.colour.a) << 24 | static_cast<std::uint32_t>(row.colour.r) << 16 |
                                                  static_cast<std::uint32_t>(row.colour.g) << 8 | row.colour.b)
                                               : image.pixels[static_cast<std::size_t>(x)];
      // A fill carries its alpha in the colour, so no further opacity applies; for a blit, 102 /
      // 255 = 0.4 scales the pixel's own alpha.
      const double opacity = row.alpha == 0 ? 1.0 : row.alpha / 255.0;
      EXPECT_EQ(frame[static_cast<std::size_t>(x)] >> 24, 0xFFu);
      for (int shift : {16, 8, 0}) {
        // The tolerance of 3 leaves room for rounding in the 8-bit channels.
        EXPECT_NEAR(Channel(frame[static_cast<std::size_t>(x)], shift), Expected(src, opacity, below[x], shift), 3) << "shift " << shift;
      }
    }
  }
}

// A card that is one colour inside a translucent rim is kept as runs (its inside as a colour), and
// blits, clipped or not, opaque or faded, as its pixels would.
TEST(SoftwareCanvasTest, AFlatPictureKeptAsRunsBlitsLikeItsPixels) {
  constexpr int W = 150, H = 60, RIM = 3, SIZE = 170;
  RasterImage image;
  image.width = W;
  image.height = H;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool corner = (x < RIM || x >= W - RIM) && (y < RIM || y >= H - RIM);
      const bool rim = x < RIM || x >= W - RIM || y < RIM || y >= H - RIM;
      // Clear corners, a rim whose alpha runs from 0x80 to 0x86 with x, and an opaque inside. The
      // uneven alpha keeps the top and bottom rims from being one flat colour as well.
      image.pixels.push_back(corner ? 0u : rim ? (0x80u + static_cast<std::uint32_t>(x % 7)) << 24 | 0x30C050u : 0xFF2A4D7Bu);
    }
  }
  const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
  EXPECT_FALSE(bitmap.Dense());
  EXPECT_LT(bitmap.Bytes(), static_cast<std::size_t>(W * H));  // a quarter of its pixels' bytes
  struct Row {
    const char* name;
    std::uint8_t alpha;
    PixelBox clip;
  };
  const Row rows[] = {
      {"opaque", 255, {0, 0, SIZE, SIZE}},
      {"faded", 102, {0, 0, SIZE, SIZE}},
      {"clipped inside the fill", 255, {40, 20, 97, 51}},
      {"faded and clipped across the rim", 180, {5, 8, 60, 70}},
  };
  constexpr int AT_X = 9, AT_Y = 13;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint32_t> frame(SIZE * SIZE);
    // The background changes from pixel to pixel, so a blend with the wrong pixel shows.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const std::vector<std::uint32_t> below = frame;
    SoftwareCanvas canvas;
    canvas.SetTarget(frame.data(), SIZE, SIZE, SIZE);
    canvas.SetClip(row.clip);
    canvas.Blit(bitmap, AT_X, AT_Y, row.alpha);
    int worst = 0;
    for (int y = 0; y < SIZE; ++y) {
      for (int x = 0; x < SIZE; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * SIZE + x);
        // right and bottom are exclusive. The picture covers x 9 to 158 and y 13 to 72, so the
        // clip {40, 20, 97, 51} shows picture columns 31 to 87 and rows 7 to 37, all inside the
        // rim, while {5, 8, 60, 70} starts outside the picture and takes in its top and left rims.
        const bool inside = x >= row.clip.left && x < row.clip.right && y >= row.clip.top && y < row.clip.bottom &&
                            x >= AT_X && x < AT_X + W && y >= AT_Y && y < AT_Y + H;
        if (!inside) {
          // Pixels outside must be untouched to the bit, not merely close.
          ASSERT_EQ(frame[i], below[i]) << x << "," << y;
          continue;
        }
        const std::uint32_t src = image.pixels[static_cast<std::size_t>((y - AT_Y) * W + (x - AT_X))];
        for (int shift : {16, 8, 0}) {
          worst = std::max(worst, std::abs(Channel(frame[i], shift) - Expected(src, row.alpha / 255.0, below[i], shift)));
        }
      }
    }
    EXPECT_LE(worst, 3);
  }
  // Samplers that read any texel get every pixel back.
  for (int y : {0, 1, H / 2, H - 1}) {
    // The points take in a corner, both sides of the rim's inner edge, the middle, and the last
    // row and column.
    for (int x : {0, 2, 3, W / 2, W - 1}) {
      const std::uint32_t straight = image.pixels[static_cast<std::size_t>(y * W + x)];
      EXPECT_EQ(bitmap.Row(y)[x] >> 24, straight >> 24) << x << "," << y;
      // Row hands out premultiplied colours: at (0, 30) alpha is 128 and the straight green 192,
      // so about 192 * 128 / 255 = 96 is expected.
      EXPECT_NEAR(Channel(bitmap.Row(y)[x], 8), Channel(straight, 8) * static_cast<int>(straight >> 24) / 255, 1);
    }
  }
}

// A bitmap is made a row at a time and turns dense once too few of its pixels are in fills; the rows
// made before that must come out as they would have in a bitmap dense from the start.
TEST(SoftwareCanvasTest, APictureThatTurnsDensePartWayKeepsEveryPixel) {
  constexpr int W = 90, H = 40;
  struct Case {
    const char* name;
    int flatRows;  // rows of one opaque colour at the top, then rows of varying pixels
  };
  for (const Case& c : {Case{"dense from the first row", 0}, Case{"flat top, turns dense further down", 12},
                        Case{"turns dense at the last row", 19}}) {
    SCOPED_TRACE(c.name);
    RasterImage image;
    image.width = W;
    image.height = H;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const auto varying = static_cast<std::uint32_t>((x * 37 + y * 11) % 256) << 24 | static_cast<std::uint32_t>(x) << 16 | 0x2040u;
        image.pixels.push_back(y < c.flatRows ? 0xFF2A4D7Bu : x % 13 == 0 ? 0u : varying);
      }
    }
    const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
    EXPECT_TRUE(bitmap.Dense());
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(W * H), 0xFF000000u);
    SoftwareCanvas canvas;
    canvas.SetTarget(frame.data(), W, H, W);
    canvas.Blit(bitmap, 0, 0, 255);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const std::uint32_t straight = image.pixels[static_cast<std::size_t>(y * W + x)];
        const std::uint32_t a = straight >> 24;
        const std::uint32_t premultiplied = a << 24 | ((straight >> 16) & 0xFF) * a / 255 << 16 | ((straight >> 8) & 0xFF) * a / 255 << 8 |
                                            (straight & 0xFF) * a / 255;
        ASSERT_EQ(bitmap.Row(y)[x], premultiplied) << x << "," << y;
        if (a == 255) {
          ASSERT_EQ(frame[static_cast<std::size_t>(y * W + x)], premultiplied) << x << "," << y;
        }
      }
    }
  }
}

// A text kept as coverage and a colour draws exactly the pixels of the same text kept as tinted
// premultiplied pixels: opaque and faded, clipped on any column, in more than one colour in turn.
TEST(SoftwareCanvasTest, ACoverageBitmapBlitsThePixelsOfItsPremultipliedBitmap) {
  constexpr int W = 77, H = 23, SIZE = 96;
  RasterImage image;
  image.width = W;
  image.height = H;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // Empty stretches, fully covered ones long enough to be kept as a fill, and every partial value.
      std::uint32_t a = static_cast<std::uint32_t>(x * 29 + y * 53) % 256;
      if (x % 19 < 5) a = 0;
      if (y % 5 == 1 && x >= 6 && x < 45) a = 255;
      if (y % 5 == 3 && x % 19 >= 9) a = 255;
      image.pixels.push_back(a << 24 | 0xFFFFFFu);
    }
  }
  struct Case {
    const char* name;
    Rgba colour;
    std::uint8_t alpha;
    PixelBox clip;
    int x, y;
  };
  const Case cases[] = {
      {"opaque", Rgba::FromHex(0xF2E6C8), 255, {0, 0, SIZE, SIZE}, 5, 7},
      {"faded", Rgba::FromHex(0xF2E6C8), 102, {0, 0, SIZE, SIZE}, 5, 7},
      {"another colour, faded", Rgba::FromHex(0x1B2A3C), 230, {0, 0, SIZE, SIZE}, 11, 2},
      {"clipped on odd columns and rows", Rgba::FromHex(0x1B2A3C), 255, {13, 9, 61, 22}, 4, 3},
      {"faded, hanging over the frame's corner", Rgba::FromHex(0x40C080), 77, {0, 0, SIZE, SIZE}, -9, -5},
      {"over the frame's far edges", Rgba::FromHex(0x40C080), 255, {0, 0, SIZE, SIZE}, SIZE - 30, SIZE - 10},
  };
  SoftwareCanvas coverageCanvas;  // one canvas throughout, as a frame's texts share one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> expected(SIZE * SIZE);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    std::vector<std::uint32_t> drawn = expected;
    SoftwareCanvas canvas;
    canvas.SetTarget(expected.data(), SIZE, SIZE, SIZE);
    canvas.SetClip(c.clip);
    canvas.Blit(SpanBitmap::FromStraight(image, c.colour), c.x, c.y, c.alpha);
    const CoverageBitmap coverage = CoverageBitmap::FromStraight(image, c.colour);
    EXPECT_EQ(coverage.Bytes(), static_cast<std::size_t>(W * H));
    coverageCanvas.SetTarget(drawn.data(), SIZE, SIZE, SIZE);
    coverageCanvas.SetClip(c.clip);
    coverageCanvas.BlitCoverage(coverage, c.x, c.y, c.alpha);
    for (int i = 0; i < SIZE * SIZE; ++i) {
      ASSERT_EQ(drawn[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i % SIZE << "," << i / SIZE;
    }
  }
  RasterImage blank = image;
  std::fill(blank.pixels.begin(), blank.pixels.end(), 0x00FFFFFFu);
  EXPECT_TRUE(CoverageBitmap::FromStraight(blank, Rgba::FromHex(0x102030)).IsEmpty());
}

TEST(SoftwareCanvasTest, ATurnedBlitGivesThePixelsOfTheWholeBlitUnderAnyClip) {
  RasterImage image;
  image.width = 23;
  image.height = 17;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The first row and column are clear; elsewhere alpha falls from 246 to 57 across the
      // picture, so a shift by one column changes the result.
      const auto a = static_cast<std::uint32_t>(x == 0 || y == 0 ? 0 : 255 - 9 * x);
      image.pixels.push_back(a << 24 | static_cast<std::uint32_t>(10 * x) << 16 | static_cast<std::uint32_t>(14 * y) << 8 | 0x40);
    }
  }
  const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
  constexpr int SIZE = 48;
  for (float degrees : {0.f, 17.5f, 90.f, -133.3f, 271.f}) {
    SCOPED_TRACE("degrees " + std::to_string(degrees));
    std::vector<std::uint32_t> whole(SIZE * SIZE, 0xFF202020u);
    std::vector<std::uint32_t> pieces = whole;
    SoftwareCanvas canvas;
    canvas.SetTarget(whole.data(), SIZE, SIZE, SIZE);
    // The reference is drawn before a clip is set, turned about the bitmap's middle (23 / 2, 17 /
    // 2) and placed off the pixel grid.
    canvas.BlitRotated(bitmap, {11.5f, 8.5f}, {24.3f, 23.8f}, degrees, 200);
    canvas.SetTarget(pieces.data(), SIZE, SIZE, SIZE);
    // The four boxes tile the 48 x 48 frame: columns 0-12, columns 13-30 split at row 20, and
    // columns 31-47. An overlap would blend the translucent blit twice, and a gap would leave
    // background.
    for (const PixelBox clip : {PixelBox{0, 0, 13, SIZE}, PixelBox{13, 0, 31, 20}, PixelBox{13, 20, 31, SIZE}, PixelBox{31, 0, SIZE, SIZE}}) {
      canvas.SetClip(clip);
      canvas.BlitRotated(bitmap, {11.5f, 8.5f}, {24.3f, 23.8f}, degrees, 200);
    }
    // There is no tolerance here: sampling positions added up from the clip's edge could round
    // differently from those of the whole blit and fail.
    EXPECT_EQ(pieces, whole);
    EXPECT_NE(whole, std::vector<std::uint32_t>(SIZE * SIZE, 0xFF202020u)) << "nothing was drawn";
  }
}

// The tables of where each bitmap's rows hold anything are kept for a few bitmaps at a time: turning
// more bitmaps than that in turn, again and again, gives each one's pixels on a fresh canvas.
TEST(SoftwareCanvasTest, TurningManyBitmapsInTurnGivesEachItsOwnPixels) {
  constexpr int COUNT = 11, SIZE = 40;
  std::vector<SpanBitmap> bitmaps;
  for (int k = 0; k < COUNT; ++k) {
    // The same size, each visible in other columns, so that one's tables would cut another's pixels.
    RasterImage image;
    image.width = 30;
    image.height = 14;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool visible = x >= 2 * k % 17 && x < 2 * k % 17 + 6 + k % 5;
        image.pixels.push_back((visible ? 0xFF000000u : 0u) | static_cast<std::uint32_t>(20 * k) << 16 | static_cast<std::uint32_t>(9 * x) << 8 | 0x30);
      }
    }
    bitmaps.push_back(SpanBitmap::FromStraight(image, Rgba{}));
  }
  auto draw = [&](SoftwareCanvas& canvas, std::vector<std::uint32_t>& frame, int k) {
    canvas.SetTarget(frame.data(), SIZE, SIZE, SIZE);
    canvas.BlitRotated(bitmaps[static_cast<std::size_t>(k)], {15.f, 7.f}, {20.2f, 19.7f}, 31.f + 7.f * static_cast<float>(k), 180);
  };
  std::vector<std::vector<std::uint32_t>> fresh(COUNT, std::vector<std::uint32_t>(SIZE * SIZE, 0xFF101010u));
  for (int k = 0; k < COUNT; ++k) {
    SoftwareCanvas canvas;
    draw(canvas, fresh[static_cast<std::size_t>(k)], k);
  }
  SoftwareCanvas shared;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < COUNT; ++i) {
      const int k = round == 1 ? COUNT - 1 - i : (i * 4) % COUNT;
      SCOPED_TRACE("round " + std::to_string(round) + ", bitmap " + std::to_string(k));
      std::vector<std::uint32_t> frame(SIZE * SIZE, 0xFF101010u);
      draw(shared, frame, k);
      EXPECT_EQ(frame, fresh[static_cast<std::size_t>(k)]);
    }
  }
}

// The wide steps (eight or four pixels at a time, whole blocks of a turned row's empty ends skipped)
// against the one-pixel path: the same drawing made one column at a time, where every row is one
// pixel long, must give the same pixels bit for bit.
TEST(SoftwareCanvasTest, WideStepsGiveThePixelsOfTheOnePixelPath) {
  // A sixth of a ring with a soft rim and a shade across it, so rows have empty ends and every
  // alpha from clear to opaque, and a few specks far out in its empty corners.
  RasterImage image;
  image.width = 61;
  image.height = 45;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double dx = x + 0.5 - 30.5, dy = y + 0.5 - 60.0;
      const double r = std::hypot(dx, dy), side = std::abs(std::atan2(dx, -dy));
      const bool speck = (x == 1 && y == 2) || (x == 59 && y == 6) || (x == 3 && y == 30) || (x == 57 && y == 41);
      const double cover = speck ? 1.0 : std::clamp(std::min({58.0 - r, r - 22.0, (0.5 - side) * r}), 0.0, 1.0);
      image.pixels.push_back(static_cast<std::uint32_t>(std::lround(cover * 255)) << 24 | static_cast<std::uint32_t>(4 * x) << 16 |
                             static_cast<std::uint32_t>(255 - 5 * y) << 8 | static_cast<std::uint32_t>((x * y) & 0xFF));
    }
  }
  const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
  constexpr int SIZE = 101;
  struct Row {
    const char* name;
    std::function<void(SoftwareCanvas&)> draw;
  };
  const Row rows[] = {
      {"translucent fill", [](SoftwareCanvas& c) { c.FillRect(PixelRect{2, 3, 95, 90}, Rgba::FromHex(0x0B0F21, 176)); }},
      {"blit as it is", [&](SoftwareCanvas& c) { c.Blit(bitmap, 17, 30, 255); }},
      {"faded blit", [&](SoftwareCanvas& c) { c.Blit(bitmap, 17, 30, 176); }},
      {"turned blit", [&](SoftwareCanvas& c) { c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, 23.f, 255); }},
      {"faded turned blit", [&](SoftwareCanvas& c) { c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, 143.7f, 176); }},
      {"turned near upright", [&](SoftwareCanvas& c) { c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, -2.1f, 200); }},
      {"turned and grown", [&](SoftwareCanvas& c) { c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, 260.f, 176, 1.4f); }},
      {"turned and shrunk", [&](SoftwareCanvas& c) { c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, 61.f, 176, 0.6f); }},
      {"faded, turned round in steps",
       [&](SoftwareCanvas& c) {
         for (float degrees = 0.7f; degrees < 360.f; degrees += 29.3f) c.BlitRotated(bitmap, {30.5f, 60.f}, {50.3f, 50.8f}, degrees, 150);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint32_t> whole(SIZE * SIZE);
    for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    std::vector<std::uint32_t> columns = whole;
    const std::vector<std::uint32_t> before = whole;
    SoftwareCanvas canvas;
    canvas.SetTarget(whole.data(), SIZE, SIZE, SIZE);
    row.draw(canvas);
    canvas.SetTarget(columns.data(), SIZE, SIZE, SIZE);
    for (int x = 0; x < SIZE; ++x) {
      canvas.SetClip(PixelBox{x, 0, x + 1, SIZE});
      row.draw(canvas);
    }
    EXPECT_EQ(columns, whole);
    EXPECT_NE(whole, before) << "nothing was drawn";
  }
}

// A block, and a diamond whose rows are empty at both ends (where the blit cuts rows short).
TEST(SoftwareCanvasTest, ATurnedBlitSamplesTheBitmapBilinearly) {
  for (const bool diamond : {false, true}) {
    SCOPED_TRACE(diamond ? "diamond" : "block");
    RasterImage image;
    image.width = 19;
    image.height = 13;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool outside = diamond && std::abs(x - 9) + std::abs(y - 6) > 8;
        const auto a = static_cast<std::uint32_t>(y == 12 || outside ? 0 : x == 3 ? 90 : 255);
        image.pixels.push_back(a << 24 | static_cast<std::uint32_t>(13 * x) << 16 | static_cast<std::uint32_t>(255 - 19 * y) << 8 |
                               static_cast<std::uint32_t>((x * y * 7) & 0xFF));
      }
    }
    const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{});
    constexpr int SIZE = 40;
    constexpr std::uint32_t BACKGROUND = 0xFF203040u;
    const PixelPoint pivot{9.25f, 6.5f};
    const PixelPoint centre{20.4f, 19.7f};
    struct Row {
      float degrees;
      std::uint8_t alpha;
    };
    for (const Row row : {Row{0.f, 255}, Row{23.f, 255}, Row{-71.5f, 255}, Row{145.f, 160}}) {
      SCOPED_TRACE("degrees " + std::to_string(row.degrees) + ", alpha " + std::to_string(row.alpha));
      std::vector<std::uint32_t> frame(SIZE * SIZE, BACKGROUND);
      SoftwareCanvas canvas;
      canvas.SetTarget(frame.data(), SIZE, SIZE, SIZE);
      canvas.BlitRotated(bitmap, pivot, centre, row.degrees, row.alpha);
      // The same sampling in real numbers: premultiplied taps, transparent outside the bitmap.
      const double r = row.degrees * 3.14159265358979 / 180.0, c = std::cos(r), s = std::sin(r);
      auto tap = [&](int x, int y, int shift) -> double {
        if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return 0;
        return static_cast<double>((bitmap.Row(y)[x] >> shift) & 0xFF);
      };
      int worst = 0;
      for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
          const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
          const double u = pivot.x + dx * c - dy * s - 0.5, v = pivot.y + dx * s + dy * c - 0.5;
          const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
          const double fx = u - x0, fy = v - y0;
          auto sample = [&](int shift) {
            const double top = tap(x0, y0, shift) * (1 - fx) + tap(x0 + 1, y0, shift) * fx;
            const double bottom = tap(x0, y0 + 1, shift) * (1 - fx) + tap(x0 + 1, y0 + 1, shift) * fx;
            return (top * (1 - fy) + bottom * fy) * row.alpha / 255.0;
          };
          const double a = sample(24) / 255.0;
          for (int shift : {16, 8, 0}) {
            const double expected = sample(shift) + Channel(BACKGROUND, shift) * (1 - a);
            const int got = Channel(frame[static_cast<std::size_t>(y * SIZE + x)], shift);
            worst = std::max(worst, static_cast<int>(std::lround(std::abs(got - expected))));
          }
        }
      }
      EXPECT_LE(worst, 3);
    }
  }
}

}  // namespace
}  // namespace sixths
