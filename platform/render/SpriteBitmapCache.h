// Span bitmaps of rasterised sprites for the software drawing path, at exact pixel sizes with the
// angle and an opaque tint baked in. Rasterising is the expensive part, so each frame has a time
// budget: past it, a look already cached at another size is stretched instead until a later frame
// has time to draw it exactly (a growing or shrinking picture never stalls a frame).
//
// A picture whose size is changing (`moving`) is drawn stretched from one bitmap of its look instead
// of being rasterised at every size it passes through: from the size it rested at when it shrinks,
// from a motion bitmap made with some headroom when it grows (a picture kept as runs is made and kept
// at each size instead). A look has one motion bitmap at a time, dropped once another replaces it or no
// picture drew it the frame before, so a tween holds one bitmap however many sizes it passes through.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/SpanBitmap.h"
#include "platform/render/SpriteTextureCache.h"

namespace sixths {

class SpriteBitmapCache {
 public:
  static constexpr long long UNUSED_FRAMES = 300;
  static constexpr std::size_t MEMORY_BUDGET = 16u << 20;
  static constexpr std::chrono::microseconds FRAME_RASTER_BUDGET{3000};
  // A growing picture's motion bitmap is this much larger than asked, so it serves a few frames.
  static constexpr double MOTION_HEADROOM = 1.25;

  struct Found {
    const SpanBitmap* bitmap = nullptr;
    // The bitmap was drawn for another size; the caller stretches it onto the requested box.
    bool stretched = false;
    int boxWidth = 0;
    int boxHeight = 0;
  };

  void BeginFrame(long long frame);
  [[nodiscard]] Found Get(const SpriteTextureKey& key, bool moving = false);
  void Trim(long long frame);
  [[nodiscard]] std::size_t Bytes() const { return bytes_; }
  [[nodiscard]] std::size_t Count() const { return entries_.size(); }
  // Bitmaps rasterised since the cache was made (a screen at rest should add none).
  [[nodiscard]] std::uint64_t Rasterised() const { return rasterised_; }

 private:
  struct Entry {
    SpanBitmap bitmap;
    long long lastUsed = 0;
    // Made for a picture in motion rather than at a size it is drawn at.
    bool motion = false;
  };
  static SpriteTextureKey Sizeless(SpriteTextureKey key);
  void Erase(std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash>::iterator it);

  std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash> entries_;
  // The size each look was last drawn at, for stretching when the budget is spent.
  std::unordered_map<SpriteTextureKey, SpriteTextureKey, SpriteTextureKeyHash> lastSized_;
  // Each look's motion bitmap, if it has one.
  std::unordered_map<SpriteTextureKey, SpriteTextureKey, SpriteTextureKeyHash> motion_;
  // Motion bitmaps replaced during the frame, dropped when the next begins (this frame's drawing may
  // still point at them).
  std::vector<SpriteTextureKey> retired_;
  std::size_t bytes_ = 0;
  std::uint64_t rasterised_ = 0;
  long long frame_ = 0;
  std::chrono::steady_clock::duration spent_{};
};

}  // namespace sixths
