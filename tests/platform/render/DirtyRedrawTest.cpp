// The software path redraws only what changed since the last frame. These tests draw a sequence of
// frames in a real window (under Xvfb) and check each against the same frame drawn whole: a moving,
// turning, appearing or vanishing picture, a view shake and a resize must leave no stale pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/render/DirtyRegion.h"
#include "platform/render/PngFile.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/SurfaceFramePainter.h"
#include "support/Display.h"

namespace sixths {
namespace {

Sprite Shape(ShapeKind kind, Rgba fill, Rgba accent) {
  Sprite s;
  s.shape.kind = kind;
  s.shape.fill = fill;
  s.shape.accent = accent;
  s.shape.inner = 0.3f;
  s.shape.gap = 0.04f;
  s.shape.corner = 0.08f;
  return s;
}

// Frame `step` of a small scene in which something different happens every few frames.
void DrawStep(SdlRenderBackend& backend, int step) {
  const PixelSize size = backend.OutputSize();
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  // The view shakes for a few frames, as a heavy impact does.
  backend.SetViewOffset(step >= 12 && step < 15 ? PixelPoint{static_cast<float>(6 - 4 * (step - 12)), 3} : PixelPoint{});
  backend.BeginFrame(Rgba::FromHex(0x101828));
  backend.FillGradient({0, 0, w, h}, Rgba::FromHex(0x1B2140), Rgba::FromHex(0x0D1124));
  const Sprite piece = Shape(ShapeKind::Sector, Rgba::FromHex(0xFF8A5B), Rgba::FromHex(0xFF5470));
  // Still pieces at baked angles, one of them covered by the popup below.
  for (int p = 0; p < 6; ++p) backend.DrawSprite(piece, {{w / 2, h * 0.7f}, 200, 200, 60.0f * p, Rgba{}, {}});
  // A piece that travels down the frame, and one that keeps turning (drawn turned at draw time).
  backend.DrawSprite(piece, {{60.0f + 7.0f * static_cast<float>(step), 40.0f + 11.0f * static_cast<float>(step)}, 90, 90, 0, Rgba{}, {}});
  backend.DrawSprite(piece, {{w / 2, h * 0.3f}, 220, 220, -7.3f * static_cast<float>(step), Rgba{}, {}});
  // A translucent button that shakes through small angles, then rests.
  const Sprite pill = Shape(ShapeKind::RoundedRect, Rgba::FromHex(0x4DD6C2), Rgba::FromHex(0x2C9C8C));
  const float shake = step < 8 ? (step % 2 ? 4.0f : -3.0f) : 0.0f;
  backend.DrawSprite(pill, {{w / 2, h * 0.5f}, 200, 60, shake, Rgba{255, 255, 255, 200}, {}});
  TextDraw score;
  const std::string digits = std::to_string(100 + step / 3);
  score.text = digits;
  score.pixelSize = 48;
  score.weight = FontWeight::Bold;
  score.color = Rgba::FromHex(0xFFFFFF);
  score.box = {0, 0, w, 80};
  backend.DrawText(score);
  // A clipped list row that scrolls.
  backend.PushClip({20, h - 120, w - 40, 80});
  backend.FillRect({20, h - 140 + 5.0f * static_cast<float>(step % 6), w - 40, 40}, Rgba::FromHex(0x343E6B));
  backend.PopClip();
  // A popup over everything for a while: a dimmed backdrop, a panel and its text.
  if (step >= 4 && step < 9) {
    backend.FillRect({0, 0, w, h}, Rgba::FromHex(0x05070F, 150));
    backend.DrawSprite(Shape(ShapeKind::RoundedRect, Rgba::FromHex(0x252D52), Rgba::FromHex(0x252D52)),
                       {{w / 2, h * 0.7f}, w * 0.8f, 240, 0, Rgba{}, {}});
    TextDraw message = score;
    message.text = "Try again?";
    message.pixelSize = 36;
    message.box = {0, h * 0.7f - 40, w, 80};
    backend.DrawText(message);
  }
}

class DirtyRedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    WindowOptions options;
    options.width = 360;
    options.height = 640;
    options.renderer = RendererChoice::Software;
    options.vsync = false;
    const Result<void> opened = backend_.Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
  }

  // Ends the frame with a screenshot and loads it.
  RasterImage Capture(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "sixths-dirty-tests";
    std::filesystem::create_directories(dir);
    const auto path = dir / (name + ".png");
    ScreenshotResult result = backend_.RequestScreenshot(path.string());
    backend_.EndFrame();
    EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get().Ok()) << result.get().ErrorMessage();
    std::string error;
    RasterImage image = PngFile::Load(path.string(), &error);
    EXPECT_EQ(error, "");
    return image;
  }

  // How many pixels differ, and the first of them.
  static std::string Compare(const RasterImage& changed, const RasterImage& whole) {
    if (changed.width != whole.width || changed.height != whole.height) return "sizes differ";
    int differing = 0;
    std::string first;
    for (int y = 0; y < whole.height; ++y) {
      for (int x = 0; x < whole.width; ++x) {
        if ((changed.At(x, y) & 0xFFFFFFu) == (whole.At(x, y) & 0xFFFFFFu)) continue;
        if (differing++ == 0) first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, " + first;
  }

  SdlRenderBackend backend_;
};

TEST_F(DirtyRedrawTest, EveryFrameMatchesTheSameFrameDrawnWhole) {
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == 16) {
      backend_.ResizeWindow(400, 600);
      std::vector<PlatformEvent> events;
      for (int i = 0; i < 1000 && backend_.OutputSize() != PixelSize{400, 600}; ++i) {
        backend_.PollEvents(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_EQ(backend_.OutputSize(), (PixelSize{400, 600}));
    }
    DrawStep(backend_, step);
    // Runs of frames drawn from their changes alone, checked now and then (a check redraws whole).
    if (step % 3 != 2 && step != 9 && step != 15 && step != 16) {
      backend_.EndFrame();
      continue;
    }
    const RasterImage changed = Capture("changed-" + std::to_string(step));
    backend_.InvalidateFrame();
    DrawStep(backend_, step);
    const RasterImage whole = Capture("whole-" + std::to_string(step));
    EXPECT_EQ(Compare(changed, whole), "");
  }
}

// Pictures whose size changes every frame (growing, shrinking, turning as they grow) are stretched
// from a bitmap they have instead of being rasterised at each size; once they rest they get their
// exact bitmap, and the settled frame is the one a window drawing it from the start shows.
TEST_F(DirtyRedrawTest, PicturesChangingSizeAreStretchedAndRestAtTheirExactPixels) {
  constexpr int FRAMES = 30;
  const Sprite piece = Shape(ShapeKind::Sector, Rgba::FromHex(0xFF8A5B), Rgba::FromHex(0xFF5470));
  const Sprite glow = Shape(ShapeKind::Glow, Rgba::FromHex(0xFFE08A), Rgba::FromHex(0xFFE08A));
  const auto draw = [&piece, &glow](SdlRenderBackend& backend, float t) {
    backend.BeginFrame(Rgba::FromHex(0x101828));
    const float grow = 40 + 160 * t, shrink = 220 - 120 * t;
    backend.DrawSprite(piece, {{100, 120}, grow, grow, 0, Rgba{}, {}});
    backend.DrawSprite(glow, {{250, 300}, shrink, shrink, 0, Rgba{}, {}});
    backend.DrawSprite(piece, {{150, 500}, grow * 0.8f, grow * 0.8f, 25.0f + 40.0f * t, Rgba{}, {}});
  };
  const std::uint64_t before = backend_.SpritesRasterised();
  for (int frame = 0; frame <= FRAMES; ++frame) {
    draw(backend_, static_cast<float>(frame) / FRAMES);
    backend_.EndFrame();
  }
  // Three pictures passing through 30 sizes each: a handful of bitmaps, not one per size.
  EXPECT_LT(backend_.SpritesRasterised() - before, 20u);
  for (int frame = 0; frame < 2 * SurfaceFramePainter::SIZE_RESTING_FRAMES; ++frame) {
    draw(backend_, 1);
    backend_.EndFrame();
  }
  draw(backend_, 1);
  const RasterImage settled = Capture("settled-sizes");

  SdlRenderBackend fresh;
  WindowOptions options;
  options.width = 360;
  options.height = 640;
  options.renderer = RendererChoice::Software;
  options.vsync = false;
  ASSERT_TRUE(fresh.Open(options).Ok());
  // A few frames first: a slow build can spend the first frame's rasterising budget.
  for (int frame = 0; frame < 3; ++frame) {
    draw(fresh, 1);
    fresh.EndFrame();
  }
  draw(fresh, 1);
  const auto path = std::filesystem::temp_directory_path() / "sixths-dirty-tests" / "fresh-sizes.png";
  ScreenshotResult result = fresh.RequestScreenshot(path.string());
  fresh.EndFrame();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_TRUE(result.get().Ok()) << result.get().ErrorMessage();
  std::string error;
  const RasterImage whole = PngFile::Load(path.string(), &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(Compare(settled, whole), "");
}

TEST(DirtyRegionTest, MergesWhatMeetsAndKeepsAFewBoxes) {
  struct Row {
    const char* name;
    std::vector<PixelBox> added;
    std::size_t boxes;
    long long area;
  };
  const Row rows[] = {
      {"empty boxes are ignored", {{5, 5, 5, 9}, {0, 0, 0, 0}}, 0, 0},
      {"apart boxes stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, 2, 200},
      {"overlapping boxes merge", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1, 225},
      {"a merge that reaches a third box takes it too", {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 0, 25, 5}}, 1, 300},
      {"many small boxes end as at most the limit",
       {{0, 0, 2, 2}, {10, 0, 12, 2}, {20, 0, 22, 2}, {30, 0, 32, 2}, {40, 0, 42, 2}, {50, 0, 52, 2}, {60, 0, 62, 2},
        {70, 0, 72, 2}, {80, 0, 82, 2}, {90, 0, 92, 2}},
       DirtyRegion::MAX_BOXES, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DirtyRegion region;
    for (const PixelBox& box : row.added) region.Add(box);
    region.Simplify();
    EXPECT_EQ(region.Boxes().size(), row.boxes);
    if (row.area >= 0) {
      EXPECT_EQ(region.Area(), row.area);
    }
    for (const PixelBox& box : row.added) {
      if (box.IsEmpty()) continue;
      const bool covered = std::any_of(region.Boxes().begin(), region.Boxes().end(), [&](const PixelBox& kept) {
        const PixelBox inside = kept.Intersect(box);
        return inside.left == box.left && inside.top == box.top && inside.right == box.right && inside.bottom == box.bottom;
      });
      EXPECT_TRUE(covered) << "a box was lost";
    }
  }
}

}  // namespace
}  // namespace sixths
