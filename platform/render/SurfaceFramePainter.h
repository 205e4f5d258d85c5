// Draws frames in software straight into the window's surface with SoftwareCanvas, for machines
// without a GPU. Sprites are span bitmaps at their exact size with angle and opaque tint baked in,
// so a frame is mostly row copies; presenting hands the surface to the window system as it is.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/IFramePainter.h"
#include "platform/render/SoftwareCanvas.h"
#include "platform/render/SpriteBitmapCache.h"
#include "platform/render/TextBitmapCache.h"

struct SDL_Window;
struct SDL_Surface;

namespace sixths {

class SurfaceFramePainter final : public IFramePainter {
 public:
  SurfaceFramePainter(SDL_Window* window, FontLibrary& fonts);
  ~SurfaceFramePainter() override;
  SurfaceFramePainter(const SurfaceFramePainter&) = delete;
  SurfaceFramePainter& operator=(const SurfaceFramePainter&) = delete;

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

 private:
  // Points the canvas at the window surface, or at a frame of our own when the surface is not
  // 32-bit XRGB (then Present converts).
  bool AcquireTarget();
  // True when this picture was drawn at this angle last frame too: an angle at rest gets a texture
  // of its own, one that changes every frame (a spin, a shake) is turned at draw time instead.
  bool IsRestingAngle(const SpriteTextureKey& unturned, int angleTenths);

  // The clear of Begin waits for the first drawing call: an opaque fill of the whole frame (the
  // usual background) makes it unnecessary, which saves a pass over every pixel.
  void ClearIfPending(const PixelRect* opaqueCover);

  SDL_Window* window_;
  TextBitmapCache texts_;
  SpriteBitmapCache sprites_;
  SoftwareCanvas canvas_;
  SDL_Surface* surface_ = nullptr;
  bool locked_ = false;
  std::vector<std::uint32_t> ownFrame_;
  SDL_Surface* ownSurface_ = nullptr;
  long long frame_ = 0;
  struct Angles {
    long long frame = -1;
    std::vector<int> now;
    std::vector<int> before;
  };
  std::unordered_map<SpriteTextureKey, Angles, SpriteTextureKeyHash> angles_;
  bool clearPending_ = false;
  Rgba clear_{};
};

}  // namespace sixths
