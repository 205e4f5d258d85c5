// The real window: an SDL2 window, pointer, touch and key events, text through SDL2_ttf and PNG
// screenshots through SDL2_image. The drawing path is chosen by what the machine has and named in
// the log: without a GPU our own blitter draws into the window surface (SurfaceFramePainter), with
// one an SDL renderer does (RendererFramePainter). Sprites are rasterised once per look and size and
// then copied, so a frame costs little on either path.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/IRenderBackend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace sixths {

class FontLibrary;
class IFramePainter;
class ScreenshotWriter;

class SdlRenderBackend final : public IRenderBackend {
 public:
  // A portrait window about 9 wide by 19.5 high, filling this share of the usable screen height.
  static constexpr double PORTRAIT_ASPECT = 9.0 / 19.5;
  static constexpr double SCREEN_SHARE = 0.9;
  static constexpr int MIN_WINDOW_WIDTH = 180;
  static constexpr int MIN_WINDOW_HEIGHT = 320;

  SdlRenderBackend();
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  [[nodiscard]] Result<void> Open(const WindowOptions& options) override;
  [[nodiscard]] bool IsHeadless() const override { return false; }
  [[nodiscard]] std::string RendererName() const override { return rendererName_; }
  [[nodiscard]] float OutputDpi() const override;
  [[nodiscard]] PixelSize OutputSize() const override { return output_; }

  void PollEvents(std::vector<PlatformEvent>& out) override;
  void BeginFrame(Rgba clear) override;
  void FillRect(const PixelRect& rect, Rgba color) override;
  void FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) override;
  void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) override;
  void DrawText(const TextDraw& text) override;
  [[nodiscard]] PixelSize MeasureText(std::string_view text, float pixelSize, FontWeight weight) override;
  void PushClip(const PixelRect& rect) override;
  void PopClip() override;
  void SetViewOffset(PixelPoint offset) override { offset_ = offset; }
  void EndFrame() override;
  [[nodiscard]] ScreenshotResult RequestScreenshot(const std::string& path) override;

  // The window size that fits a portrait window into a usable screen area of the given size.
  [[nodiscard]] static PixelSize PortraitWindowSize(int usableWidth, int usableHeight);
  // True when /dev/dri offers a render node, the sign of a GPU that SDL could use.
  [[nodiscard]] static bool HasGpuDevice();
  [[nodiscard]] bool IsSoftware() const { return software_; }
  // Asks the window system for a new window size (as a user dragging the border would); the
  // Resized event follows through PollEvents.
  void ResizeWindow(int width, int height);
  [[nodiscard]] std::size_t SpriteTextureBytes() const;
  // Sprite pictures rasterised since the window opened: a screen at rest adds none.
  [[nodiscard]] std::uint64_t SpritesRasterised() const;
  // Forgets what the window shows: the next frame is drawn and shown whole, as after an expose.
  // (Frames otherwise redraw only what changed since the last one.)
  void InvalidateFrame();

 private:
  // Chooses the drawing path and makes its painter; returns the reason when neither works.
  std::string CreatePainter(const WindowOptions& options, std::string& reason);
  void RefreshOutputSize();
  [[nodiscard]] PixelPoint ToOutput(float windowX, float windowY) const;
  void ApplyClip();
  void CaptureScreenshots();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoInitialised_ = false;
  bool ttfInitialised_ = false;
  bool software_ = false;
  bool minimized_ = false;
  bool inFrame_ = false;
  std::string rendererName_ = "none";
  PixelSize output_{};
  PixelPoint offset_{};
  long long frame_ = 0;
  std::vector<PixelRect> clips_;
  std::vector<std::pair<std::string, std::promise<Result<void>>>> pendingScreenshots_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<IFramePainter> painter_;
  std::unique_ptr<ScreenshotWriter> screenshots_;
};

}  // namespace sixths
