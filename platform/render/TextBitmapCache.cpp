#include "platform/render/TextBitmapCache.h"

#include <functional>

namespace sixths {

std::size_t TextBitmapCache::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<std::string>{}(key.text);
  h ^= static_cast<std::size_t>(key.pixelSize) * 0x9e3779b97f4a7c15ull;
  h ^= static_cast<std::size_t>(key.wrapWidth) << 20;
  h ^= static_cast<std::size_t>(key.rgb) << 28;
  h ^= key.weight == FontWeight::Bold ? 0x5555u : 0u;
  return h;
}

const CoverageBitmap* TextBitmapCache::Get(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth, Rgba color,
                                       long long frame) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  Key key{std::string(text), pixelSize, weight, wrapWidth,
          static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame;
    return it->second.bitmap.IsEmpty() ? nullptr : &it->second.bitmap;
  }
  Entry entry;
  entry.bitmap = CoverageBitmap::FromStraight(fonts_.Render(text, pixelSize, weight, wrapWidth), color);
  entry.lastUsed = frame;
  auto [it, inserted] = entries_.emplace(std::move(key), std::move(entry));
  (void)inserted;
  return it->second.bitmap.IsEmpty() ? nullptr : &it->second.bitmap;
}

void TextBitmapCache::Trim(long long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsed > UNUSED_FRAMES) it = entries_.erase(it);
    else ++it;
  }
}

}  // namespace sixths
