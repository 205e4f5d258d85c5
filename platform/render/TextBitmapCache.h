// Coverage bitmaps of rendered strings for the software drawing path, one per string, size, weight, wrap
// width and colour; the fonts come from the shared FontLibrary.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/DrawCommands.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/CoverageBitmap.h"

namespace sixths {

class TextBitmapCache {
 public:
  static constexpr long long UNUSED_FRAMES = 300;

  explicit TextBitmapCache(FontLibrary& fonts) : fonts_(fonts) {}

  // Null for empty text or a font that failed.
  const CoverageBitmap* Get(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth, Rgba color, long long frame);
  void Trim(long long frame);

 private:
  struct Key {
    std::string text;
    int pixelSize;
    FontWeight weight;
    int wrapWidth;
    std::uint32_t rgb;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    CoverageBitmap bitmap;
    long long lastUsed = 0;
  };

  FontLibrary& fonts_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace sixths
