// The window and drawing surface of the application, behind one interface with two implementations:
// SdlRenderBackend (a real window) and NullRenderBackend (--headless: no window, nothing drawn). The
// main loop pumps events, draws one frame and presents it; tests use the null one or a real window
// under Xvfb.
#pragma once

#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Screen.h"
#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"
#include "platform/render/PlatformEvent.h"
#include "platform/render/WindowOptions.h"

namespace sixths {

// The outcome of a screenshot once it is written: success when the PNG is on disk, else the reason.
using ScreenshotResult = std::shared_future<Result<void>>;

class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;

  // The error code of an Open that failed for want of a display (none set, or it refused us).
  static constexpr int OPEN_ERROR_NO_DISPLAY = 1;

  // Creates the window (or nothing, for the null back-end), or says why it could not; nothing else
  // may be called after a failure.
  [[nodiscard]] virtual Result<void> Open(const WindowOptions& options) = 0;
  [[nodiscard]] virtual bool IsHeadless() const = 0;
  // "software", "opengl", "none" (headless): what draws the frames.
  [[nodiscard]] virtual std::string RendererName() const = 0;
  // The drawable size in pixels; layout works in these units.
  [[nodiscard]] virtual PixelSize OutputSize() const = 0;
  // Dots per inch of the drawable (its pixels, not the window's points); Screen's default when unknown.
  [[nodiscard]] virtual float OutputDpi() const { return Screen::DEFAULT_DPI; }

  // Appends everything that happened since the last call, in order.
  virtual void PollEvents(std::vector<PlatformEvent>& out) = 0;
  // Whether PollEvents would deliver anything now; a window cannot know, so it always may.
  [[nodiscard]] virtual bool MayHaveEvents() const { return true; }

  // Starts a frame: clears it to the colour. Draw calls are valid until EndFrame.
  virtual void BeginFrame(Rgba clear) = 0;
  virtual void FillRect(const PixelRect& rect, Rgba color) = 0;
  // A vertical gradient from top to bottom colour over the rectangle.
  virtual void FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) = 0;
  virtual void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) = 0;
  virtual void DrawText(const TextDraw& text) = 0;
  // Size in pixels of one line of text at a font size.
  [[nodiscard]] virtual PixelSize MeasureText(std::string_view text, float pixelSize, FontWeight weight) = 0;
  // Restricts drawing to the intersection of the rectangle and any enclosing clip.
  virtual void PushClip(const PixelRect& rect) = 0;
  virtual void PopClip() = 0;
  // Moves everything drawn from now on by the offset (the haptic shake of the view).
  virtual void SetViewOffset(PixelPoint offset) = 0;
  // Finishes the frame: captures requested screenshots and presents it.
  virtual void EndFrame() = 0;

  // Asks for a PNG of the frame being drawn (or of the next one, outside a frame). The file is
  // written off the main thread; the result says when and whether it worked.
  [[nodiscard]] virtual ScreenshotResult RequestScreenshot(const std::string& path) = 0;
};

}  // namespace sixths
