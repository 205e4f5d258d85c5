// Everything between the game loop and the screen, built from the options and settings: the window
// (or the null back-end with --headless), sound, the desktop haptics, the simulated safe area, the
// frame driver, the window's script commands and, in a window, the desktop's opener for addresses. App makes one for a game run and calls RunFrame in
// its loop; after the loop, Finish waits for screenshots still being written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/RenderScriptCommands.h"
#include "app/Settings.h"
#include "platform/engine/Result.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/IAudioBackend.h"
#include "platform/render/IRenderBackend.h"
#include "platform/sdk/DesktopHaptics.h"

namespace sixths {

class WindowSession {
 public:
  // Exit status of a run whose window could not be opened.
  static constexpr int EXIT_NO_WINDOW = 1;
  // Logged once the first frame is presented in a window (the start-up benchmark waits for it).
  static constexpr const char* FIRST_FRAME_LOG = "Window: first frame on screen";

  // Opens the window; the reason when it cannot (no display, no fonts).
  [[nodiscard]] static Result<std::unique_ptr<WindowSession>> Open(const Options& options, const Settings& settings);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // One frame: input, Engine::Step, sound, drawing and pacing.
  void RunFrame();
  // Waits for the screenshots still being written; one message per file that failed.
  [[nodiscard]] std::vector<std::string> Finish();

  [[nodiscard]] IRenderBackend& backend() { return *backend_; }
  [[nodiscard]] WindowInput& input() { return driver_->input(); }
  [[nodiscard]] FrameDriver& driver() { return *driver_; }
  [[nodiscard]] DesktopHaptics& haptics() { return *haptics_; }
  [[nodiscard]] RenderScriptCommands& scriptCommands() { return *scriptCommands_; }

 private:
  WindowSession() = default;
  // Window builds open addresses (the rate button, store links) with the desktop's opener.
  void InstallUrlOpener();

  std::unique_ptr<IRenderBackend> backend_;
  std::shared_ptr<IAudioBackend> audio_;
  std::shared_ptr<DesktopHaptics> haptics_;
  std::unique_ptr<FrameDriver> driver_;
  std::unique_ptr<RenderScriptCommands> scriptCommands_;
  bool audioOpened_ = false;
  bool firstFrameLogged_ = false;
  bool urlOpenerInstalled_ = false;
};

}  // namespace sixths
