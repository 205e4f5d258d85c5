// The home screen left running: its frames are drawn back to back, without pacing, through the
// software path of a real window (under Xvfb), and neither the heap nor the sprite cache may grow
// after the first tenth of them, nor may any picture be rasterised again. The spinning emblem and the shaking play button turn every
// frame; a picture that keeps turning must not leave a bitmap per angle behind.
//
// The frame count is SIXTHS_HOME_FRAMES (default 3,000 at 540 × 1170, under a minute even in a
// debug build); the full run of 36,000 frames at 1080 × 2340 is BM_HomeScreenFramesMemory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/MainController.h"
#include "support/Display.h"
#include "support/EngineFixture.h"
#include "support/GameSceneWindow.h"
#include "support/HeapInUse.h"

namespace sixths {
namespace {

constexpr int DEFAULT_FRAMES = 3000;
// Room for allocator noise; the old per-angle bitmaps added several MiB within seconds.
constexpr std::size_t ALLOWED_GROWTH_BYTES = 1u << 20;

class HomeScreenMemoryTest : public testing::EngineFixture {};

TEST_F(HomeScreenMemoryTest, FramesDrawnBackToBackDoNotGrowAfterTheFirstTenth) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  const char* count = std::getenv("SIXTHS_HOME_FRAMES");
  const int frames = count ? std::atoi(count) : DEFAULT_FRAMES;
  ASSERT_GE(frames, 400);
  testing::GameSceneWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(540, 1170));
  MainController& controller = testing::GameSceneWindow::controller();
  window.Run(frames / 10 - 40);  // Open ran the first 40
  ASSERT_TRUE(controller.homeScreenObj->activeSelf()) << "the home screen went away";
  const std::size_t heapAtTenth = testing::HeapInUse();
  const std::size_t spriteBytesAtTenth = window.backend().SpriteTextureBytes();
  const std::uint64_t rasterisedAtTenth = window.backend().SpritesRasterised();
  window.Run(frames - frames / 10);
  EXPECT_TRUE(controller.homeScreenObj->activeSelf());
  EXPECT_EQ(window.backend().SpritesRasterised(), rasterisedAtTenth) << "pictures were rasterised again and again";
  EXPECT_LE(window.backend().SpriteTextureBytes(), spriteBytesAtTenth);
  const std::size_t heapAtEnd = testing::HeapInUse();
  EXPECT_LE(heapAtEnd, heapAtTenth + ALLOWED_GROWTH_BYTES)
      << "the heap grew from " << heapAtTenth << " to " << heapAtEnd << " bytes after " << frames / 10 << " frames";
}

}  // namespace
}  // namespace sixths
