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
#include "kit/consent/VpnCheckerController.h"
#include "platform/engine/MemoryPrefsStore.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/sdk/IRemoteConfigService.h"

namespace sixths::testing {

class GameSceneWindow {
 public:
  // Frames allowed for the gate's first check (2 s after start) and the fade that follows.
  static constexpr int GATE_FRAMES = 600;

  GameSceneWindow() = default;
  ~GameSceneWindow() {
    driver_.reset();
    PlayerPrefs::UseStore(nullptr);
    NetworkInterfaces::Reset();
  }
  GameSceneWindow(const GameSceneWindow&) = delete;
  GameSceneWindow& operator=(const GameSceneWindow&) = delete;

  // Opens a width × height window, loads the game scene with the tutorial already seen and runs
  // 40 frames (the board is laid out 0.3 s after start), then on until the VPN gate (on a machine
  // without a tunnel) has passed and its overlay has faded. Call inside ASSERT_NO_FATAL_FAILURE.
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
    NetworkInterfaces::Replace(std::vector{NetworkInterface::Active("lo"), NetworkInterface::Active("eth0")});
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
    for (int frame = 0; frame < GATE_FRAMES && !GatePassed(); ++frame) Run(1);
    ASSERT_TRUE(GatePassed()) << "the VPN gate still covers the game";
  }

  // The gate has passed and its overlay is gone (or the scene has no gate).
  [[nodiscard]] static bool GatePassed() {
    const VpnCheckerController* gate = VpnCheckerController::Existing();
    if (gate == nullptr) return true;
    const GameObject* overlay = gate->_panel.Get();
    return gate->isTestPassed() && (overlay == nullptr || !overlay->activeSelf());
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
