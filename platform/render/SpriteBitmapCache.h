// Span bitmaps of rasterised sprites for the software drawing path, at exact pixel sizes with the
// angle and an opaque tint baked in. Rasterising is the expensive part, so each frame has a time
// budget: past it, a look already cached at another size is stretched instead until a later frame
// has time to draw it exactly (a growing or shrinking picture never stalls a frame).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/render/SpanBitmap.h"
#include "platform/render/SpriteTextureCache.h"

namespace sixths {

class SpriteBitmapCache {
 public:
  static constexpr long long UNUSED_FRAMES = 300;
  static constexpr std::size_t MEMORY_BUDGET = 16u << 20;
  static constexpr std::chrono::microseconds FRAME_RASTER_BUDGET{3000};

  struct Found {
    const SpanBitmap* bitmap = nullptr;
    // The bitmap was drawn for another size; the caller stretches it onto the requested box.
    bool stretched = false;
    int boxWidth = 0;
    int boxHeight = 0;
  };

  void BeginFrame(long long frame);
  [[nodiscard]] Found Get(const SpriteTextureKey& key);
  void Trim(long long frame);
  [[nodiscard]] std::size_t Bytes() const { return bytes_; }
  [[nodiscard]] std::size_t Count() const { return entries_.size(); }
  // Bitmaps rasterised since the cache was made (a screen at rest should add none).
  [[nodiscard]] std::uint64_t Rasterised() const { return rasterised_; }

 private:
  struct Entry {
    SpanBitmap bitmap;
    long long lastUsed = 0;
  };
  static SpriteTextureKey Sizeless(SpriteTextureKey key);
  void Erase(std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash>::iterator it);

  std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash> entries_;
  // The size each look was last drawn at, for stretching when the budget is spent.
  std::unordered_map<SpriteTextureKey, SpriteTextureKey, SpriteTextureKeyHash> lastSized_;
  std::size_t bytes_ = 0;
  std::uint64_t rasterised_ = 0;
  long long frame_ = 0;
  std::chrono::steady_clock::duration spent_{};
};

}  // namespace sixths
