#include "platform/render/SpriteBitmapCache.h"

#include <algorithm>
#include <vector>

namespace sixths {

void SpriteBitmapCache::BeginFrame(long long frame) {
  frame_ = frame;
  spent_ = {};
}

SpriteTextureKey SpriteBitmapCache::Sizeless(SpriteTextureKey key) {
  key.width = 0;
  key.height = 0;
  return key;
}

SpriteBitmapCache::Found SpriteBitmapCache::Get(const SpriteTextureKey& key) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return Found{&it->second.bitmap, false, key.width, key.height};
  }
  if (spent_ > FRAME_RASTER_BUDGET) {
    if (auto last = lastSized_.find(Sizeless(key)); last != lastSized_.end()) {
      if (auto it = entries_.find(last->second); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return Found{&it->second.bitmap, true, last->second.width, last->second.height};
      }
    }
  }
  const auto started = std::chrono::steady_clock::now();
  RasterRequest request;
  request.shape = key.shape;
  request.boxWidth = key.width;
  request.boxHeight = key.height;
  request.rotationDegrees = static_cast<float>(key.angleTenths) / 10.0f;
  request.fill = key.fill;
  Entry entry;
  const ShapeRows rows(request);
  entry.bitmap = SpanBitmap::FromRows(rows.Placement(), key.tint, [&rows](int y, std::uint32_t* row) { rows.Row(y, row); });
  entry.lastUsed = frame_;
  bytes_ += entry.bitmap.Bytes();
  ++rasterised_;
  auto [it, inserted] = entries_.emplace(key, std::move(entry));
  (void)inserted;
  lastSized_[Sizeless(key)] = key;
  spent_ += std::chrono::steady_clock::now() - started;
  return Found{&it->second.bitmap, false, key.width, key.height};
}

void SpriteBitmapCache::Erase(std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash>::iterator it) {
  bytes_ -= it->second.bitmap.Bytes();
  if (auto last = lastSized_.find(Sizeless(it->first)); last != lastSized_.end() && last->second == it->first) {
    lastSized_.erase(last);
  }
  entries_.erase(it);
}

void SpriteBitmapCache::Trim(long long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (frame - it->second.lastUsed > UNUSED_FRAMES) Erase(it);
    it = next;
  }
  if (bytes_ <= MEMORY_BUDGET) return;
  std::vector<std::pair<long long, SpriteTextureKey>> byAge;
  for (const auto& [key, entry] : entries_) byAge.emplace_back(entry.lastUsed, key);
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [lastUsed, key] : byAge) {
    if (bytes_ <= MEMORY_BUDGET || lastUsed >= frame) break;
    Erase(entries_.find(key));
  }
}

}  // namespace sixths
