// The game's screens in a real window on the software path (under Xvfb), where each frame redraws
// only what changed since the last: at moments of a session (the spinning home screen, its fade,
// a piece in flight, a heavy view shake, the pause screen coming and going, a kit popup, a resize)
// the frame is compared with the same frame drawn whole. A stale pixel anywhere fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game/MainController.h"
#include "game/Slot.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/BannerOverlay.h"
#include "kit/AdNetworks/MaxAdsBannerUnit.h"
#include "platform/graphics/Screen.h"
#include "platform/sdk/ads/IMediationSdk.h"
#include "platform/engine/Time.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/PngFile.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/ViewShake.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiInput.h"
#include "support/Display.h"
#include "support/EngineFixture.h"
#include "support/GameSceneWindow.h"
#include "support/RecordingMediationSdk.h"

namespace sixths {
namespace {

class ScreenRedrawTest : public testing::EngineFixture {
 protected:
  void TearDown() override {
    DesktopNativePopups::Shared().Clear();
    EngineFixture::TearDown();
  }

  // The frame a screenshot asked for before `draw` runs, loaded back.
  template <typename Draw>
  RasterImage Shot(SdlRenderBackend& backend, const std::string& name, Draw draw) {
    const auto dir = std::filesystem::temp_directory_path() / "sixths-screen-redraw";
    std::filesystem::create_directories(dir);
    const auto path = dir / (name + ".png");
    ScreenshotResult result = backend.RequestScreenshot(path.string());
    draw();
    EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get().Ok()) << result.get().ErrorMessage();
    std::string error;
    RasterImage image = PngFile::Load(path.string(), &error);
    EXPECT_EQ(error, "");
    return image;
  }

  // Runs a frame as the game does (only changes redrawn), then draws the same state whole.
  void CheckNextFrame(SdlRenderBackend& backend, FrameDriver& driver, const std::string& moment) {
    SCOPED_TRACE(moment);
    const RasterImage changed = Shot(backend, moment + "-changed", [&] { driver.RunFrame(); });
    backend.InvalidateFrame();
    const RasterImage whole = Shot(backend, moment + "-whole", [&] { driver.renderer().Draw(backend); });
    ASSERT_EQ(changed.width, whole.width);
    ASSERT_EQ(changed.height, whole.height);
    int differing = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i) differing += (changed.pixels[i] & 0xFFFFFFu) != (whole.pixels[i] & 0xFFFFFFu);
    EXPECT_EQ(differing, 0) << "pixels left stale at " << moment;
  }
};

TEST_F(ScreenRedrawTest, EveryMomentOfASessionMatchesItsWholeRedraw) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  testing::GameSceneWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(360, 780));
  SdlRenderBackend& backend = window.backend();
  FrameDriver& driver = window.driver();
  ViewShake shake;
  driver.SetViewShake(&shake);
  auto run = [&](int frames) { window.Run(frames); };

  MainController& controller = testing::GameSceneWindow::controller();
  CheckNextFrame(backend, driver, "home");
  run(60);  // the play button shakes from 1.5 s on
  CheckNextFrame(backend, driver, "home-play-shaking");

  ASSERT_TRUE(UiInput::Click("PlayButton").Ok());
  run(8);
  CheckNextFrame(backend, driver, "home-fading-out");
  run(40);
  CheckNextFrame(backend, driver, "board");

  controller.slots[0]->OnTap();
  run(4);
  CheckNextFrame(backend, driver, "piece-in-flight");
  run(60);
  CheckNextFrame(backend, driver, "piece-landed");

  shake.Start(ImpactStrength::Heavy, Time::realtimeAsDouble());
  run(3);
  CheckNextFrame(backend, driver, "view-shaking");
  run(30);
  CheckNextFrame(backend, driver, "shake-over");

  controller.OnPauseClick();
  run(8);
  CheckNextFrame(backend, driver, "pause-fading-in");
  run(30);
  CheckNextFrame(backend, driver, "pause");
  controller.OnPauseClose();
  run(8);
  CheckNextFrame(backend, driver, "pause-fading-out");
  run(30);
  CheckNextFrame(backend, driver, "board-again");

  NativePopup popup;
  popup.title = "Connection";
  popup.message = "Please check your connection";
  popup.AddButton("Retry", nullptr);
  DesktopNativePopups::Shared().Show(std::move(popup));
  run(2);
  CheckNextFrame(backend, driver, "popup");
  DesktopNativePopups::Shared().Clear();
  run(2);
  CheckNextFrame(backend, driver, "popup-closed");

  backend.ResizeWindow(420, 700);
  for (int i = 0; i < 1000 && backend.OutputSize() != PixelSize{420, 700}; ++i) {
    driver.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(backend.OutputSize(), (PixelSize{420, 700}));
  // Right after a resize the looks at their new sizes take a few frames to rasterise (stretched
  // meanwhile), so a whole redraw a moment later may be sharper; compare once they are in.
  run(20);
  CheckNextFrame(backend, driver, "resized");
}

TEST_F(ScreenRedrawTest, CollectionAndBannerOverlayMatchTheirWholeRedraw) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  auto sdk = std::make_shared<test::RecordingMediationSdk>();
  IMediationSdk::Install(sdk);
  {
    testing::GameSceneWindow window;
    ASSERT_NO_FATAL_FAILURE(window.Open(360, 780));
    SdlRenderBackend& backend = window.backend();
    FrameDriver& driver = window.driver();
    auto run = [&](int frames) { window.Run(frames); };
    MainController& controller = testing::GameSceneWindow::controller();
    ASSERT_TRUE(UiInput::Click("PlayButton").Ok());
    run(40);

    ASSERT_TRUE(UiInput::Click("CollectionButton").Ok());
    run(8);
    CheckNextFrame(backend, driver, "collection-fading-in");
    run(30);
    CheckNextFrame(backend, driver, "collection");
    controller.collectionScrollRect->ScrollByWheel({0.f, -3.f});
    CheckNextFrame(backend, driver, "collection-scrolled");
    EXPECT_LT(controller.collectionScrollRect->verticalNormalizedPosition(), 1.f);
    ASSERT_TRUE(UiInput::Click("SliceItem0").Ok());
    run(8);
    CheckNextFrame(backend, driver, "collection-fading-out");
    run(30);
    CheckNextFrame(backend, driver, "collection-closed");
    EXPECT_FALSE(controller.collectionScreen->activeSelf());

    // The banner overlay: a dark strip of the banner's height along the bottom edge.
    const RasterImage before = Shot(backend, "before-banner", [&] { driver.RunFrame(); });
    // The scene's own manager, with the shipped settings' banner unit (the overlay follows the banner).
    AdNetworksManager* manager = AdNetworksManager::Existing();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->IsShowBannerOverlayAlways());
    sdk->autoAnswer = true;
    sdk->ReportInitialized();
    for (int i = 0; i < 120 && !manager->IsInitialized(); ++i) {
      sdk->Drain();
      run(1);
    }
    ASSERT_TRUE(manager->IsInitialized());
    // The units' first loads go out a second after the initialisation.
    for (int i = 0; i < 100; ++i) {
      sdk->Drain();
      run(1);
    }
    AdNetworksManager::Current()->ShowBanner("", "", false);
    for (int i = 0; i < 30; ++i) {
      sdk->Drain();
      run(1);
    }
    ASSERT_TRUE(manager->IsBannerShowing());
    ASSERT_TRUE(manager->showBannerOverlayNow());
    {
      Transform* made = manager->transform()->Find(BannerOverlay::OBJECT_NAME);
      ASSERT_NE(made, nullptr);
      ASSERT_TRUE(made->gameObject()->GetComponent<BannerOverlay>()->_panel);
      EXPECT_TRUE(made->gameObject()->GetComponent<BannerOverlay>()->_panel->activeInHierarchy());
    }
    CheckNextFrame(backend, driver, "banner-overlay");
    const RasterImage covered = Shot(backend, "banner-overlay-shot", [&] { driver.RunFrame(); });
    const int strip = static_cast<int>(BannerOverlay::BannerHeight());
    ASSERT_GT(strip, 4);
    const auto brightness = [](const RasterImage& image, int row) {
      long sum = 0;
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t p = image.pixels[static_cast<std::size_t>(row * image.width + x)];
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      }
      return sum;
    };
    for (int row : {before.height - 2, before.height - strip + 2}) {
      SCOPED_TRACE(row);
      EXPECT_LT(brightness(covered, row), brightness(before, row) * 4 / 10) << "the strip darkens the banner's rows";
    }
    EXPECT_EQ(brightness(covered, before.height - strip - 3), brightness(before, before.height - strip - 3))
        << "nothing above the strip changes";
    AdNetworksManager::Current()->HideBanner();
    run(2);
    CheckNextFrame(backend, driver, "banner-overlay-gone");
    manager->Reset();
    sdk->Drain();
  }
  IMediationSdk::Install(nullptr);
}

}  // namespace
}  // namespace sixths
