// The game scene in a real window on the software path (under Xvfb), frames run back to back on the
// manual clock: for the app tests that look at what the game draws. Header only, and only for the
// app tests' binary, which links the game. Open() fails the test when the settings or the window do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

namespace sixths::testing {

class GameSceneWindow {
 public:
  GameSceneWindow() = default;
  ~GameSceneWindow() {
    driver_.reset();
    PlayerPrefs::UseStore(nullptr);
  }
  GameSceneWindow(const GameSceneWindow&) = delete;
  GameSceneWindow& operator=(const GameSceneWindow&) = delete;

  // Opens a width × height window, loads the game scene with the tutorial already seen and runs
  // 40 frames (the board is laid out 0.3 s after start). Call inside ASSERT_NO_FATAL_FAILURE.
  void Open(int width, int height) {
    auto file = Settings::DefaultFile();
    ASSERT_TRUE(file.Ok()) << file.ErrorMessage();
    auto settings = Settings::Load(file.Value());
    ASSERT_TRUE(settings.Ok()) << settings.ErrorMessage();
    settings_ = settings.Value();
    PlayerPrefs::UseStore(std::make_unique<MemoryPrefsStore>());
    PlayerPrefs::SetInt("isTutorialShowed", 1);
    // The application sets its services up on the main thread before the scene, as here; the
    // scene's remote configuration would otherwise first ask for its service on the Firebase worker.
    (void)IRemoteConfigService::Current();
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.renderer = RendererChoice::Software;
    options.vsync = false;
    const Result<void> opened = backend_.Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    driver_.emplace(backend_, audio_);
    driver_->SetPacing(false);
    SceneManager::RegisterScene(std::string(GameScene::NAME), [this] { GameScene::Build(settings_); });
    SceneManager::LoadScene(GameScene::NAME);
    Run(40);
    ASSERT_NE(MainController::instance, nullptr);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) driver_->RunFrame();
  }
  [[nodiscard]] SdlRenderBackend& backend() { return backend_; }
  [[nodiscard]] FrameDriver& driver() { return *driver_; }
  [[nodiscard]] static MainController& controller() { return *MainController::instance; }

 private:
  Settings settings_;
  NullAudioBackend audio_;
  SdlRenderBackend backend_;
  std::optional<FrameDriver> driver_;
};

}  // namespace sixths::testing
