// Replaying a recorded frame under a box gives the pixels of drawing each operation in turn under
// its own clip, also where the background gradient and a screen's translucent backdrop are written
// in one pass around what lies between them, and where what lies between is drawn a band of rows at
// a time.
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sixths {
namespace {

constexpr int W = 97, H = 61;  // odd sizes: rows are not whole groups of vector lanes
const PixelBox FRAME{0, 0, W, H};

DrawOp Gradient(Rgba top, Rgba bottom) {
  DrawOp op;
  op.kind = DrawOp::Kind::Gradient;
  op.rect = PixelRect{0, 0, W, H};
  op.first = top;
  op.second = bottom;
  op.clip = FRAME;
  op.bounds = FRAME;
  return op;
}

DrawOp Fill(const PixelRect& rect, Rgba colour, const PixelBox& clip = FRAME) {
  DrawOp op;
  op.kind = DrawOp::Kind::Fill;
  op.rect = rect;
  op.first = colour;
  op.clip = clip;
  op.bounds = PixelBox::Covering(rect).Intersect(clip);
  return op;
}

DrawOp Blit(const SpanBitmap& bitmap, int x, int y, std::uint8_t alpha) {
  DrawOp op;
  op.kind = DrawOp::Kind::Blit;
  op.bitmap = &bitmap;
  op.x = x;
  op.y = y;
  op.alpha = alpha;
  op.clip = FRAME;
  op.bounds = PixelBox{x, y, x + bitmap.Width(), y + bitmap.Height()}.Intersect(FRAME);
  return op;
}

DrawOp Turned(const SpanBitmap& bitmap, PixelPoint centre, float degrees, std::uint8_t alpha) {
  DrawOp op;
  op.kind = DrawOp::Kind::BlitRotated;
  op.bitmap = &bitmap;
  op.pivot = PixelPoint{static_cast<float>(bitmap.Width()) / 2, static_cast<float>(bitmap.Height()) / 2};
  op.centre = centre;
  op.degrees = degrees;
  op.alpha = alpha;
  op.clip = FRAME;
  op.bounds = SoftwareCanvas::RotatedBounds(bitmap, op.pivot, op.centre, degrees).Intersect(FRAME);
  return op;
}

SpanBitmap Picture() {
  RasterImage image;
  image.width = 21;
  image.height = 15;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto a = static_cast<std::uint32_t>(x == 0 || y == 0 ? 0 : x < 4 ? 120 : 255);
      image.pixels.push_back(a << 24 | static_cast<std::uint32_t>(11 * x) << 16 | static_cast<std::uint32_t>(16 * y) << 8 | 0x50);
    }
  }
  return SpanBitmap::FromStraight(image, Rgba{});
}

TEST(DrawListTest, ReplayUnderABoxDrawsEachOperationInTurn) {
  const SpanBitmap picture = Picture();
  const Rgba top = Rgba::FromHex(0x1B2140), bottom = Rgba::FromHex(0x0D1124);
  const Rgba backdrop = Rgba::FromHex(0x0B0F21, 235);
  const std::vector<DrawOp> board = {
      Fill({30, 12, 17, 9}, Rgba::FromHex(0x252D52)),
      Blit(picture, 52, 6, 255),
      Fill({40.4f, 18.6f, 20, 14}, Rgba::FromHex(0xFF8A5B, 140)),  // meets the blit: one box of the two
      Turned(picture, {24.6f, 44.2f}, 33.f, 255),
      Fill({70, 40, 50, 9}, Rgba::FromHex(0x4DD6C2), PixelBox{0, 0, 88, H}),  // cut by its clip
  };
  const std::vector<DrawOp> overlay = {Turned(picture, {48.3f, 30.1f}, -71.f, 150), Blit(picture, 12, 3, 90)};
  auto frame = [&](std::vector<DrawOp> between, const DrawOp& veil) {
    std::vector<DrawOp> ops{Gradient(top, bottom)};
    ops.insert(ops.end(), between.begin(), between.end());
    ops.push_back(veil);
    ops.insert(ops.end(), overlay.begin(), overlay.end());
    return ops;
  };
  const DrawOp fullVeil = Fill({-5, -5, W + 10, H + 10}, backdrop);
  // A second screen's backdrop over the first screen, with that screen's items in between.
  std::vector<DrawOp> twoScreens = frame(board, fullVeil);
  twoScreens.push_back(Fill({0, 0, W, H}, Rgba::FromHex(0x000000, 128)));
  twoScreens.push_back(Fill({60, 50, 30, 8}, Rgba::FromHex(0xFFFFFF, 200)));
  // Items lying across the rows where a box under the backdrop is cut into bands.
  static_assert(DrawList::BAND_ROWS + 2 < 58, "the tall item must span more than one band");
  std::vector<DrawOp> tall = board;
  tall.push_back(Fill({8, 2, 6, 56}, Rgba::FromHex(0x343E6B)));
  tall.push_back(Turned(picture, {20.2f, 2.f + DrawList::BAND_ROWS}, 58.f, 255));
  tall.push_back(Blit(picture, 3, DrawList::BAND_ROWS - 5, 200));
  // The same lying over the backdrop, as a fading screen's own items, translucent.
  std::vector<DrawOp> overTall = frame(tall, fullVeil);
  overTall.push_back(Turned(picture, {61.5f, 1.f + DrawList::BAND_ROWS}, -24.f, 140));
  overTall.push_back(Fill({50, 3, 4, 55}, Rgba::FromHex(0xFFE48A, 90)));
  struct Case {
    const char* name;
    std::vector<DrawOp> ops;
    PixelBox box;
  };
  const Case cases[] = {
      {"backdrop over the board, whole frame", frame(board, fullVeil), FRAME},
      {"backdrop over the board, a box across it", frame(board, fullVeil), PixelBox{20, 9, 66, 50}},
      {"backdrop over the board, a box inside one item", frame(board, fullVeil), PixelBox{32, 13, 44, 19}},
      {"backdrop straight over the gradient", frame({}, fullVeil), FRAME},
      {"faint backdrop", frame(board, Fill({0, 0, W, H}, Rgba::FromHex(0xFFFFFF, 1))), FRAME},
      {"backdrop over the lower half only", frame(board, Fill({0, 30, W, 31}, backdrop)), FRAME},
      {"backdrop under a clip, box inside it", frame(board, Fill({0, 0, W, H}, backdrop, PixelBox{10, 10, 80, 50})), PixelBox{12, 11, 70, 48}},
      {"opaque cover instead of a backdrop", frame(board, Fill({0, 0, W, H}, Rgba::FromHex(0x102030))), FRAME},
      {"two backdrops, whole frame", twoScreens, FRAME},
      {"two backdrops, a box across both screens", twoScreens, PixelBox{5, 20, 70, 55}},
      {"items across bands, whole frame", frame(tall, fullVeil), FRAME},
      {"items across bands, a box across them", frame(tall, fullVeil), PixelBox{4, 7, 40, 60}},
      {"items across bands over the backdrop too", overTall, FRAME},
  };
  constexpr std::uint32_t STALE = 0xFF7F0033u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> expected(W * H, STALE);
    SoftwareCanvas canvas;
    canvas.SetTarget(expected.data(), W, H, W);
    for (const DrawOp& op : c.ops) {
      canvas.SetClip(op.clip.Intersect(c.box));
      op.DrawOn(canvas);
    }
    std::vector<std::uint32_t> replayed(W * H, STALE);
    canvas.SetTarget(replayed.data(), W, H, W);
    DrawList list;
    for (const DrawOp& op : c.ops) list.Add(op);
    list.Replay(canvas, c.box, Rgba::FromHex(0x000000));
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * W + x);
        ASSERT_EQ(replayed[i], expected[i]) << "pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace sixths
