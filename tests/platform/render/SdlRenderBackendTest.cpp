// Runs a real window (under Xvfb when there is no display), draws, takes screenshots and checks
// their pixels.
#include "platform/render/SdlRenderBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/render/NullRenderBackend.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/ScopedEnv.h"

namespace sixths {
namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

// Puts the PNG in a folder shared by these tests; create_directories does nothing when the folder
// is already there.
std::filesystem::path TempPng(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / "sixths-render-tests";
  std::filesystem::create_directories(dir);
  return dir / (name + ".png");
}

// The casts drop the fraction, so 112.5 reads column 112, and the mask drops alpha so that colours
// compare as 0xRRGGBB.
std::uint32_t Rgb(const RasterImage& image, float x, float y) {
  return image.At(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFu;
}

Sprite Piece(Rgba colour) {
  Sprite s;
  s.name = "piece";
  s.shape.kind = ShapeKind::Sector;
  s.shape.inner = 0.3f;
  s.shape.gap = 0.04f;
  s.shape.corner = 0.05f;
  s.shape.fill = colour;
  s.shape.accent = colour;
  return s;
}

// Every test runs on both drawing paths: the software blitter and the SDL renderer (which Xvfb
// serves through Mesa's CPU OpenGL).
class SdlRenderBackendTest : public ::testing::TestWithParam<RendererChoice> {
 protected:
  void SetUp() override {
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    WindowOptions options;
    options.width = 360;
    options.height = 780;
    options.renderer = GetParam();
    const Result<void> opened = backend_.Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    // A back-end that quietly chose the other path would leave one of the two untested.
    ASSERT_EQ(backend_.IsSoftware(), GetParam() == RendererChoice::Software);
  }

  // Ends the current frame with a screenshot request pending, waits for the file and loads it into
  // image. Returns an empty string on success and the reason otherwise. The drawing path is part
  // of the file name, which keeps the two paths from overwriting each other's pictures.
  std::string Capture(const std::string& name, RasterImage& image) {
    const auto path = TempPng(name + (backend_.IsSoftware() ? "-software" : "-renderer"));
    // With the old file gone, a picture from an earlier run cannot pass for this one.
    std::filesystem::remove(path);
    // The request comes before EndFrame, so it is the frame just drawn that gets saved.
    ScreenshotResult result = backend_.RequestScreenshot(path.string());
    backend_.EndFrame();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "timed out";
    if (!result.get().Ok()) return result.get().ErrorMessage();
    std::string error;
    image = PngFile::Load(path.string(), &error);
    return error;
  }

  SdlRenderBackend backend_;
};

TEST_P(SdlRenderBackendTest, PiecesAppearAtTheirPositionsInTheScreenshot) {
  const PixelSize size = backend_.OutputSize();
  ASSERT_EQ(size, (PixelSize{360, 780}));
  backend_.BeginFrame(Rgba::FromHex(0x101828));
  const PixelPoint centre{180, 390};
  constexpr float DIAMETER = 240;
  const Rgba coral = Rgba::FromHex(0xFF6B6B);
  for (int position : {0, 2, 3}) {
    backend_.DrawSprite(Piece(coral), SpriteDraw{centre, DIAMETER, DIAMETER, position * 60.0f, Rgba{}, {}});
  }
  RasterImage shot;
  ASSERT_EQ(Capture("pieces", shot), "");
  ASSERT_EQ(shot.width, 360);
  for (int position = 0; position < 6; ++position) {
    SCOPED_TRACE("position " + std::to_string(position));
    // Position 0 points up and the others follow counter-clockwise in steps of 60 degrees; y is
    // subtracted below because it grows downwards. The radius is half way between the hole at 0.3
    // and the rim at 1: 0.65 * 120 = 78 pixels, so position 0 is sampled at (180, 312) and
    // position 2 near (112, 429).
    const float a = (90.0f + position * 60.0f) * DEG;
    const float r = 0.65f * DIAMETER / 2;
    const std::uint32_t colour = Rgb(shot, centre.x + r * std::cos(a), centre.y - r * std::sin(a));
    const bool placed = position == 0 || position == 2 || position == 3;
    EXPECT_EQ(colour, placed ? 0xFF6B6Bu : 0x101828u);
  }
}

TEST_P(SdlRenderBackendTest, TintOpacityAndTextReachTheFrame) {
  backend_.BeginFrame(Rgba::FromHex(0x000000));
  Sprite square;
  square.shape.kind = ShapeKind::RoundedRect;
  square.shape.corner = 0.2f;
  // White square tinted blue at half opacity over black: half-bright blue.
  backend_.DrawSprite(square, SpriteDraw{{90, 100}, 100, 100, 0, Rgba{0, 0, 255, 128}, {}});
  backend_.FillRect(PixelRect{200, 50, 100, 100}, Rgba::FromHex(0x00FF00));
  TextDraw text;
  text.text = "88";
  text.pixelSize = 120;
  text.weight = FontWeight::Bold;
  text.color = Rgba::FromHex(0xFFFFFF);
  text.box = PixelRect{0, 300, 360, 200};
  backend_.DrawText(text);
  RasterImage shot;
  ASSERT_EQ(Capture("tint", shot), "");
  // Blue is 255 * 128 / 255 = 128 over black, give or take rounding; the shift in the next check
  // leaves only red and green, which the tint takes to zero.
  EXPECT_NEAR(static_cast<int>(Rgb(shot, 90, 100) & 0xFF), 128, 2);
  EXPECT_EQ(Rgb(shot, 90, 100) >> 8, 0u);
  EXPECT_EQ(Rgb(shot, 250, 100), 0x00FF00u);
  int white = 0;
  // Only pure white pixels count, so the blended edges of the digits are left out.
  for (int y = 300; y < 500; ++y) {
    for (int x = 0; x < 360; ++x) white += Rgb(shot, static_cast<float>(x), static_cast<float>(y)) == 0xFFFFFFu;
  }
  EXPECT_GT(white, 2000) << "the text was not drawn";
}

TEST_P(SdlRenderBackendTest, ClipKeepsDrawingInsideItsRectangle) {
  backend_.BeginFrame(Rgba::FromHex(0x000000));
  backend_.PushClip(PixelRect{0, 0, 100, 100});
  // The fill covers the whole window, so only the clip can keep it away from x = 150.
  backend_.FillRect(PixelRect{0, 0, 360, 780}, Rgba::FromHex(0xFF0000));
  backend_.PopClip();
  RasterImage shot;
  ASSERT_EQ(Capture("clip", shot), "");
  EXPECT_EQ(Rgb(shot, 50, 50), 0xFF0000u);
  EXPECT_EQ(Rgb(shot, 150, 50), 0u);
}

TEST_P(SdlRenderBackendTest, AResizedWindowDrawsAtItsNewSize) {
  backend_.ResizeWindow(400, 500);
  std::vector<PlatformEvent> events;
  // The window system may answer a resize later, so events are pumped until the new size arrives,
  // with pauses of at most 200 * 5 ms = 1 s in all.
  for (int i = 0; i < 200 && backend_.OutputSize() != PixelSize{400, 500}; ++i) {
    backend_.PollEvents(events);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(backend_.OutputSize(), (PixelSize{400, 500}));
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const PlatformEvent& e) {
    return e.type == PlatformEventType::Resized && e.size == PixelSize{400, 500};
  }));
  backend_.BeginFrame(Rgba::FromHex(0x000000));
  backend_.FillRect(PixelRect{300, 400, 100, 100}, Rgba::FromHex(0x00FF00));  // the new corner
  RasterImage shot;
  ASSERT_EQ(Capture("resized", shot), "");
  ASSERT_EQ(shot.width, 400);
  ASSERT_EQ(shot.height, 500);
  // x = 390 lies beyond the 360 pixels the window opened with, so a drawing surface kept at the
  // old size would miss it.
  EXPECT_EQ(Rgb(shot, 390, 490), 0x00FF00u);
}

TEST_P(SdlRenderBackendTest, ScreenshotIntoAMissingFolderReportsTheReason) {
  backend_.BeginFrame(Rgba{});
  ScreenshotResult result = backend_.RequestScreenshot("/nonexistent-folder/shot.png");
  backend_.EndFrame();
  // A failed write still has to complete the future; the time limit keeps the test from hanging if
  // it does not.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(result.get().ErrorMessage().find("/nonexistent-folder/shot.png"), std::string::npos) << result.get().ErrorMessage();
}

// Runs each TEST_P above twice; the lambda makes the test names end in Software or Renderer.
INSTANTIATE_TEST_SUITE_P(DrawingPaths, SdlRenderBackendTest,
                         ::testing::Values(RendererChoice::Software, RendererChoice::Accelerated),
                         [](const auto& info) { return info.param == RendererChoice::Software ? "Software" : "Renderer"; });

TEST(NullRenderBackendTest, ScreenshotHeadlessIsAClearError) {
  NullRenderBackend backend;
  const Result<void> opened = backend.Open(WindowOptions{});
  ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
  EXPECT_EQ(backend.OutputSize(), (PixelSize{1080, 2340}));
  const ScreenshotResult result = backend.RequestScreenshot("x.png");
  // EndFrame has not been called, so the request itself must answer the future, or get() would
  // block.
  EXPECT_NE(result.get().ErrorMessage().find("--headless"), std::string::npos);
}

TEST(SdlRenderBackendOpenTest, WithoutAnAnsweringDisplayOpeningSaysWhy) {
  // With a graphics card SDL may fall back to drawing on the console instead.
  std::error_code error;
  // The error_code overload gives an empty range when /dev/dri does not exist, so the loop is
  // skipped instead of the constructor throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("card")) GTEST_SKIP() << "a graphics card is present";
  }
  const test::ScopedEnv display("DISPLAY");
  const test::ScopedEnv wayland("WAYLAND_DISPLAY");
  const test::ScopedEnv driver("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  struct Row {
    const char* display;  // nullptr: unset
    const char* expected;
  };
  const Row rows[] = {
      {nullptr, "no display to open a window on (DISPLAY is not set)"},
      {":987", "cannot connect to the display :987"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.display ? row.display : "unset");
    if (row.display) {
      ::setenv("DISPLAY", row.display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    SdlRenderBackend backend;
    EXPECT_EQ(backend.Open(WindowOptions{}).ErrorMessage(), row.expected);
  }
}

TEST(SdlRenderBackendSizingTest, PortraitWindowFitsTheUsableScreen) {
  struct Row {
    const char* name;
    int usableWidth, usableHeight;
    PixelSize expected;
  };
  // The window takes 90 % of the usable height at a shape of 6:13, unless 90 % of the width is the
  // tighter limit, and fractions are dropped. 1920 x 1040 gives 936 high and 936 * 6 / 13 = 432
  // wide; 300 x 1040 is held to 270 wide and 270 * 13 / 6 = 585 high. The minimum of 180 x 320
  // wins even over a smaller screen.
  const Row rows[] = {
      {"landscape desktop", 1920, 1040, {432, 936}},
      {"small screen", 1280, 1024, {425, 921}},
      {"narrow screen limits the width", 300, 1040, {270, 585}},
      {"tiny screen keeps the minimum", 100, 200, {180, 320}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SdlRenderBackend::PortraitWindowSize(row.usableWidth, row.usableHeight), row.expected);
  }
}

}  // namespace
}  // namespace sixths
