#include "platform/render/SpriteBitmapCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sixths {

void SpriteBitmapCache::BeginFrame(long long frame) {
  // Motion bitmaps replaced last frame, or that no picture drew last frame, are done with; this is
  // between frames, so no drawing points at them any more.
  for (auto it = motion_.begin(); it != motion_.end();) {
    const auto entry = entries_.find(it->second);
    if (entry != entries_.end() && entry->second.lastUsed < frame_) retired_.push_back(it->second);
    it = entry == entries_.end() || entry->second.lastUsed < frame_ ? motion_.erase(it) : std::next(it);
  }
  for (const SpriteTextureKey& key : retired_) {
    if (auto it = entries_.find(key); it != entries_.end() && it->second.motion) Erase(it);
  }
  retired_.clear();
  frame_ = frame;
  spent_ = {};
}

SpriteTextureKey SpriteBitmapCache::Sizeless(SpriteTextureKey key) {
  key.width = 0;
  key.height = 0;
  return key;
}

SpriteBitmapCache::Found SpriteBitmapCache::Get(const SpriteTextureKey& key, bool moving) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    // Drawn at rest at this size: kept like any other.
    if (!moving) it->second.motion = false;
    return Found{&it->second.bitmap, false, key.width, key.height};
  }
  const SpriteTextureKey look = Sizeless(key);
  const auto last = lastSized_.find(look);
  const auto motion = motion_.find(look);
  // A bitmap kept as runs would need a full copy of its texels to be stretched: such a picture is
  // made and kept at each size as at rest, as cheap to hold as it is (a pulse then reuses them).
  for (const auto* source : {motion != motion_.end() ? &motion->second : nullptr, last != lastSized_.end() ? &last->second : nullptr}) {
    if (!moving || source == nullptr) continue;
    const auto it = entries_.find(*source);
    if (it == entries_.end()) continue;
    if (!it->second.bitmap.Dense()) {
      moving = false;
      continue;
    }
    if (source->width >= key.width && source->height >= key.height) {
      it->second.lastUsed = frame_;
      return Found{&it->second.bitmap, true, source->width, source->height};
    }
  }
  const bool stretch = moving;
  if (spent_ > FRAME_RASTER_BUDGET && last != lastSized_.end()) {
    if (auto it = entries_.find(last->second); it != entries_.end()) {
      it->second.lastUsed = frame_;
      return Found{&it->second.bitmap, true, last->second.width, last->second.height};
    }
  }
  SpriteTextureKey made = key;
  if (stretch) {
    made.width = static_cast<int>(std::ceil(key.width * MOTION_HEADROOM));
    made.height = static_cast<int>(std::ceil(key.height * MOTION_HEADROOM));
    if (auto it = entries_.find(made); it != entries_.end()) {
      it->second.lastUsed = frame_;
      return Found{&it->second.bitmap, true, made.width, made.height};
    }
  }
  const auto started = std::chrono::steady_clock::now();
  RasterRequest request;
  request.shape = made.shape;
  request.boxWidth = made.width;
  request.boxHeight = made.height;
  request.rotationDegrees = static_cast<float>(made.angleTenths) / 10.0f;
  request.fill = made.fill;
  Entry entry;
  const ShapeRows rows(request);
  entry.bitmap = SpanBitmap::FromRows(rows.Placement(), made.tint, [&rows](int y, std::uint32_t* row) { rows.Row(y, row); });
  entry.lastUsed = frame_;
  entry.motion = moving;
  bytes_ += entry.bitmap.Bytes();
  ++rasterised_;
  auto [it, inserted] = entries_.emplace(made, std::move(entry));
  (void)inserted;
  if (moving) {
    // One motion bitmap per look: the one it replaces goes when the next frame begins.
    if (motion != motion_.end()) {
      retired_.push_back(motion->second);
      motion->second = made;
    } else {
      motion_.emplace(look, made);
    }
  } else if (last != lastSized_.end()) {
    last->second = made;
  } else {
    lastSized_.emplace(look, made);
  }
  spent_ += std::chrono::steady_clock::now() - started;
  return Found{&it->second.bitmap, stretch, made.width, made.height};
}

void SpriteBitmapCache::Erase(std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash>::iterator it) {
  bytes_ -= it->second.bitmap.Bytes();
  if (auto last = lastSized_.find(Sizeless(it->first)); last != lastSized_.end() && last->second == it->first) {
    lastSized_.erase(last);
  }
  if (auto motion = motion_.find(Sizeless(it->first)); motion != motion_.end() && motion->second == it->first) {
    motion_.erase(motion);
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
    // Oldest come first, so reaching an entry used in this frame ends the pass, even with memory
    // still over budget.
    if (bytes_ <= MEMORY_BUDGET || lastUsed >= frame) break;
    Erase(entries_.find(key));
  }
}

}  // namespace sixths
