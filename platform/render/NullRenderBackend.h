// The back-end of --headless runs and of tests that need no window: it reports a fixed output size,
// draws nothing and delivers only the events queued into it. Screenshots fail with a clear message.
#pragma once

#include <deque>

#include "platform/render/IRenderBackend.h"

namespace sixths {

class NullRenderBackend final : public IRenderBackend {
 public:
  // Text of the error every screenshot request of a headless run reports.
  static constexpr std::string_view SCREENSHOT_ERROR =
      "screenshot needs a window, but sixths is running with --headless: run it without --headless "
      "(under xvfb-run when there is no display)";

  [[nodiscard]] Result<void> Open(const WindowOptions& options) override;
  [[nodiscard]] bool IsHeadless() const override { return true; }
  [[nodiscard]] std::string RendererName() const override { return "none"; }
  [[nodiscard]] PixelSize OutputSize() const override { return size_; }

  void PollEvents(std::vector<PlatformEvent>& out) override;
  [[nodiscard]] bool MayHaveEvents() const override { return !queued_.empty(); }
  void BeginFrame(Rgba) override {}
  void FillRect(const PixelRect&, Rgba) override {}
  void FillGradient(const PixelRect&, Rgba, Rgba) override {}
  void DrawSprite(const Sprite&, const SpriteDraw&) override {}
  void DrawText(const TextDraw&) override {}
  // An estimate from the font size (no fonts are loaded headless): 0.6 em per character.
  [[nodiscard]] PixelSize MeasureText(std::string_view text, float pixelSize, FontWeight weight) override;
  void PushClip(const PixelRect&) override {}
  void PopClip() override {}
  void SetViewOffset(PixelPoint) override {}
  void EndFrame() override { ++frames_; }
  [[nodiscard]] ScreenshotResult RequestScreenshot(const std::string& path) override;

  // Makes the next PollEvents deliver this event (tests, and a resize of the simulated screen).
  void QueueEvent(const PlatformEvent& event);
  [[nodiscard]] long long FramesEnded() const { return frames_; }

 private:
  PixelSize size_{1080, 2340};
  std::deque<PlatformEvent> queued_;
  long long frames_ = 0;
};

}  // namespace sixths
