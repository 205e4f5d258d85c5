// Draws frames in software straight into the window's surface with SoftwareCanvas, for machines
// without a GPU. Sprites are span bitmaps at their exact size with angle and opaque tint baked in,
// so a frame is mostly row copies. The surface keeps its pixels between frames, so a frame is
// recorded as a DrawList, compared with the last one, and drawn and shown again only where they
// differ: a frame where nothing moved costs the comparison and nothing else.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/DrawList.h"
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
  [[nodiscard]] std::uint64_t SpritesRasterised() const override { return sprites_.Rasterised(); }
  void ContentLost() override { redrawAll_ = true; }

  // A picture turned to a whole multiple of this angle (every position of a sixth) gets a bitmap
  // with the angle baked in once it has been drawn there for LATTICE_RESTING_FRAMES frames; other
  // angles after RESTING_FRAMES. A picture that keeps turning is turned at draw time from its
  // upright bitmap, so it never fills the cache with one bitmap per angle (a slow spin passes each
  // angle in a frame or two).
  static constexpr int BAKED_ANGLE_STEP_TENTHS = 300;
  static constexpr int LATTICE_RESTING_FRAMES = 2;
  static constexpr int RESTING_FRAMES = 30;
  // A picture drawn at a size for the first time while its look was on screen the frame before is
  // changing size: it is stretched from a bitmap it has (SpriteBitmapCache), and gets a bitmap of
  // its own size once it has been drawn at it for this many frames.
  static constexpr int SIZE_RESTING_FRAMES = 6;
  // Past this share of the frame, one redraw of everything is cheaper than many boxes.
  static constexpr double FULL_REDRAW_SHARE = 0.6;

 private:
  // Points the canvas at the window surface, or at a frame of our own when the surface is not
  // 32-bit XRGB (then Present converts).
  bool AcquireTarget();
  // True when this picture gets a bitmap with the angle baked in (see BAKED_ANGLE_STEP_TENTHS).
  bool IsRestingAngle(const SpriteTextureKey& unturned, int angleTenths);
  // True when the picture's size is changing (see SIZE_RESTING_FRAMES).
  bool IsMovingSize(const SpriteTextureKey& key);
  void Record(DrawOp op);
  // Works out what changed since the last frame and draws it; once per frame, before the pixels
  // are read or shown.
  void Finish();
  // Draws every operation of the frame that touches the box, clipped to it.
  void Redraw(const PixelBox& box);

  SDL_Window* window_;
  TextBitmapCache texts_;
  SpriteBitmapCache sprites_;
  SoftwareCanvas canvas_;
  SDL_Surface* surface_ = nullptr;
  bool locked_ = false;
  std::vector<std::uint32_t> ownFrame_;
  SDL_Surface* ownSurface_ = nullptr;
  long long frame_ = 0;
  // What a picture was drawn as in the last frame it was drawn and in the frame before that, each
  // entry with the frame it has been drawn so since, without a break.
  template <typename Entry>
  struct FrameHistory {
    long long frame = -1;
    std::vector<Entry> now;
    std::vector<Entry> before;
    // Moves to `current`: the entries of the frame just before become `before`, older ones go.
    void StartFrame(long long current) {
      if (frame == current) return;
      if (frame == current - 1) before.swap(now);
      else before.clear();
      now.clear();
      frame = current;
    }
  };
  // Angles in tenths of a degree.
  using Angles = FrameHistory<std::pair<int, long long>>;
  std::unordered_map<SpriteTextureKey, Angles, SpriteTextureKeyHash> angles_;
  struct SizeSeen {
    int width;
    int height;
    long long since;
  };
  using Sizes = FrameHistory<SizeSeen>;
  // By look: the key with no size.
  std::unordered_map<SpriteTextureKey, Sizes, SpriteTextureKeyHash> sizes_;
  Rgba clear_{};
  DrawList frameList_;
  DrawList lastList_;
  DirtyRegion dirty_;
  // What the surface holds is unknown (first frame, new surface, exposed window): draw and show
  // everything.
  bool redrawAll_ = true;
  bool showAll_ = true;
  bool finished_ = false;
  Rgba lastClear_{};
  const std::uint32_t* lastPixels_ = nullptr;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  int lastPitch_ = 0;
};

}  // namespace sixths
