// The drawing half of SdlRenderBackend, one implementation per path: SurfaceFramePainter draws with
// its own blitter straight into the window surface (software), RendererFramePainter through an SDL
// renderer (GPU). Positions arrive with the view offset already applied.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

class IFramePainter {
 public:
  virtual ~IFramePainter() = default;
  virtual void Begin(Rgba clear, long long frame) = 0;
  virtual void FillRect(const PixelRect& rect, Rgba color) = 0;
  virtual void FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) = 0;
  virtual void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) = 0;
  virtual void DrawText(const TextDraw& text) = 0;
  // Drawing is limited to the rectangle; null lifts the limit.
  virtual void SetClip(const PixelRect* clip) = 0;
  // The finished frame as 0xAARRGGBB rows of the output size.
  [[nodiscard]] virtual bool ReadPixels(std::vector<std::uint32_t>& pixels, PixelSize size) = 0;
  virtual void Present() = 0;
  [[nodiscard]] virtual PixelSize OutputSize() = 0;
  virtual void Trim(long long frame) = 0;
  [[nodiscard]] virtual std::size_t SpriteBytes() const = 0;
  [[nodiscard]] virtual std::uint64_t SpritesRasterised() const = 0;
  // What the window shows can no longer be trusted (exposed, resized, restored): the next frame is
  // drawn and shown whole. Painters that draw every frame whole have nothing to do.
  virtual void ContentLost() = 0;
};

}  // namespace sixths
