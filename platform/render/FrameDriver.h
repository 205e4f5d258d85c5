// One frame of the running application around Engine::Step: window events come in through the
// engine's input hook (WindowInput), the audio follows the application's pause, the scene is drawn
// (not while minimised, and not headless) with the haptic view shake, and windowed frames are paced
// to 60 per second. The app shell's main loop calls RunFrame until a quit is asked for.
#pragma once

#include "platform/render/FramePacer.h"
#include "platform/render/IAudioBackend.h"
#include "platform/render/IRenderBackend.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ViewShake.h"
#include "platform/render/WindowInput.h"

namespace sixths {

class FrameDriver {
 public:
  // Installs the input hook; the backends must outlive the driver.
  FrameDriver(IRenderBackend& backend, IAudioBackend& audio);
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  void RunFrame();

  // The shake whose offset moves the view; it is read against Time's real time.
  void SetViewShake(const ViewShake* shake) { shake_ = shake; }
  // Sleeps out each frame to the target rate (on by default for a window, off headless).
  void SetPacing(bool pace) { pace_ = pace; }
  void SetFrameRate(double framesPerSecond) { pacer_ = FramePacer(framesPerSecond); }
  [[nodiscard]] WindowInput& input() { return input_; }
  [[nodiscard]] SceneRenderer& renderer() { return renderer_; }
  [[nodiscard]] long long framesDrawn() const { return framesDrawn_; }

 private:
  IRenderBackend& backend_;
  IAudioBackend& audio_;
  WindowInput input_;
  SceneRenderer renderer_;
  FramePacer pacer_;
  const ViewShake* shake_ = nullptr;
  bool pace_;
  long long framesDrawn_ = 0;
};

}  // namespace sixths
