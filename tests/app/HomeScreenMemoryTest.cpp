// The home screen left running: its frames are drawn back to back, without pacing, through the
// software path of a real window (under Xvfb), and neither the heap nor the sprite cache may grow
// after the first tenth of them, nor may any picture be rasterised again. The spinning emblem and the shaking play button turn every
// frame; a picture that keeps turning must not leave a bitmap per angle behind.
//
// The frame count is SIXTHS_HOME_FRAMES (default 3,000 at 540 × 1170, under a minute even in a
// debug build); the full run of 36,000 frames at 1080 × 2340 is BM_HomeScreenFramesMemory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameScene.h"
#include "app/Settings.h"
#include "game/MainController.h"
#include "platform/engine/MemoryPrefsStore.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/sdk/IRemoteConfigService.h"
#include "support/EngineFixture.h"
#include "support/HeapInUse.h"

namespace sixths {
namespace {

constexpr int DEFAULT_FRAMES = 3000;
// Room for allocator noise; the old per-angle bitmaps added several MiB within seconds.
constexpr std::size_t ALLOWED_GROWTH_BYTES = 1u << 20;

class HomeScreenMemoryTest : public testing::EngineFixture {};

TEST_F(HomeScreenMemoryTest, FramesDrawnBackToBackDoNotGrowAfterTheFirstTenth) {
  const char* count = std::getenv("SIXTHS_HOME_FRAMES");
  const int frames = count ? std::atoi(count) : DEFAULT_FRAMES;
  ASSERT_GE(frames, 10);
  auto file = Settings::DefaultFile();
  ASSERT_TRUE(file.Ok()) << file.ErrorMessage();
  auto settings = Settings::Load(file.Value());
  ASSERT_TRUE(settings.Ok()) << settings.ErrorMessage();
  PlayerPrefs::UseStore(std::make_unique<MemoryPrefsStore>());
  PlayerPrefs::SetInt("isTutorialShowed", 1);
  // The application sets its services up on the main thread before the scene, as here; the scene's
  // remote configuration would otherwise first ask for its service on the Firebase worker.
  (void)IRemoteConfigService::Current();

  SdlRenderBackend backend;
  WindowOptions options;
  options.width = 540;
  options.height = 1170;
  options.renderer = RendererChoice::Software;
  options.vsync = false;
  const Result<void> opened = backend.Open(options);
  ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
  NullAudioBackend audio;
  {
    FrameDriver driver(backend, audio);
    driver.SetPacing(false);
    SceneManager::RegisterScene(std::string(GameScene::NAME), [&] { GameScene::Build(settings.Value()); });
    SceneManager::LoadScene(GameScene::NAME);
    for (int i = 0; i < frames / 10; ++i) driver.RunFrame();
    ASSERT_NE(MainController::instance, nullptr);
    ASSERT_TRUE(MainController::instance->homeScreenObj->activeSelf()) << "the home screen went away";
    const std::size_t heapAtTenth = testing::HeapInUse();
    const std::size_t spriteBytesAtTenth = backend.SpriteTextureBytes();
    const std::uint64_t rasterisedAtTenth = backend.SpritesRasterised();
    for (int i = frames / 10; i < frames; ++i) driver.RunFrame();
    EXPECT_TRUE(MainController::instance->homeScreenObj->activeSelf());
    EXPECT_EQ(backend.SpritesRasterised(), rasterisedAtTenth) << "pictures were rasterised again and again";
    EXPECT_LE(backend.SpriteTextureBytes(), spriteBytesAtTenth);
    const std::size_t heapAtEnd = testing::HeapInUse();
    EXPECT_LE(heapAtEnd, heapAtTenth + ALLOWED_GROWTH_BYTES)
        << "the heap grew from " << heapAtTenth << " to " << heapAtEnd << " bytes after " << frames / 10 << " frames";
  }
  PlayerPrefs::UseStore(nullptr);
}

}  // namespace
}  // namespace sixths
