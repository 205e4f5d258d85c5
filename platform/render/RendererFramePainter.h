// Draws frames through an SDL renderer, for machines with a GPU: one texture per look and size
// bucket, turned and tinted at draw time, which the GPU does for free. Frames are drawn into a
// target texture and then copied to the window, so that reading a frame back (screenshots) gets
// every pixel even where other windows cover this one.
#pragma once

#include <memory>

#include "platform/render/FontLibrary.h"
#include "platform/render/IFramePainter.h"
#include "platform/render/SpriteTextureCache.h"
#include "platform/render/TextTextureCache.h"

struct SDL_Renderer;

namespace sixths {

class RendererFramePainter final : public IFramePainter {
 public:
  RendererFramePainter(SDL_Renderer* renderer, FontLibrary& fonts);
  ~RendererFramePainter() override;
  RendererFramePainter(const RendererFramePainter&) = delete;
  RendererFramePainter& operator=(const RendererFramePainter&) = delete;

  void Begin(Rgba clear, long long frame) override;
  void FillRect(const PixelRect& rect, Rgba color) override;
  void FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) override;
  void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) override;
  void DrawText(const TextDraw& text) override;
  void SetClip(const PixelRect* clip) override;
  [[nodiscard]] bool ReadPixels(std::vector<std::uint32_t>& pixels, PixelSize size) override;
  void Present() override;
  [[nodiscard]] PixelSize OutputSize() override;
  void Trim(long long frame) override;
  [[nodiscard]] std::size_t SpriteBytes() const override { return sprites_.Bytes(); }
  [[nodiscard]] std::uint64_t SpritesRasterised() const override { return sprites_.Rasterised(); }
  void ContentLost() override {}

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* target_ = nullptr;
  PixelSize targetSize_{};
  SpriteTextureCache sprites_;
  TextTextureCache texts_;
  long long frame_ = 0;
};

}  // namespace sixths
