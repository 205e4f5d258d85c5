/*
 * Rasterises shapes on the CPU, uploads them as SDL textures and hands back the stored texture
 * when the same key is asked for again. The Quantize helpers round size, angle and fill for code
 * that builds keys, so that nearly equal looks meet in one entry. Get stamps entries with the
 * caller's frame number, and Trim uses that stamp to choose what to drop, so both must be given
 * the same running counter. A pointer from Get stays valid until Trim or Clear erases its entry.
 */
#include "platform/render/SpriteTextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/render/ShapeRasterizer.h"

namespace sixths {
namespace {
// Fill amounts snap to 1/512 so that a smoothly growing bar does not make a texture per frame.
constexpr float FILL_STEPS = 512.0f;
}  // namespace

std::size_t SpriteTextureKeyHash::operator()(const SpriteTextureKey& key) const {
  std::size_t h = HashShape(key.shape);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(key.width));
  mix(static_cast<std::size_t>(key.height));
  mix(static_cast<std::size_t>(key.angleTenths));
  mix(static_cast<std::size_t>(key.fill.method));
  mix(static_cast<std::size_t>(key.fill.amount * FILL_STEPS));
  mix(static_cast<std::size_t>(key.fill.origin) << 1 | (key.fill.clockwise ? 1u : 0u));
  mix(static_cast<std::size_t>(key.tint.r) << 16 | static_cast<std::size_t>(key.tint.g) << 8 | key.tint.b);
  return h;
}

SpriteTextureCache::SpriteTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

// The textures belong to the renderer passed in, which is not owned here and must still exist when
// this runs.
SpriteTextureCache::~SpriteTextureCache() { Clear(); }

int SpriteTextureCache::QuantizeSize(float pixels) {
  if (pixels <= static_cast<float>(EXACT_SIZE_LIMIT)) return std::max(1, static_cast<int>(std::lround(pixels)));
  // Rounds the number of 2 % steps instead of the pixels: 100 lies 232.55 steps up, goes to step
  // 233, and 1.02^233 = 100.89 gives 101.
  const double steps = std::round(std::log(static_cast<double>(pixels)) / std::log(SIZE_STEP));
  return static_cast<int>(std::lround(std::pow(SIZE_STEP, steps)));
}

int SpriteTextureCache::QuantizeAngleTenths(float degrees) {
  double d = std::fmod(static_cast<double>(degrees), 360.0);
  if (d < 0) d += 360.0;
  const long tenths = std::lround(d * 10.0 / ANGLE_STEP_TENTHS) * ANGLE_STEP_TENTHS;
  // Rounding can reach a full turn, which has to share the key of 0: 359.9 degrees becomes 3600
  // tenths and wraps to 0, while -90 becomes 2700.
  return static_cast<int>(tenths % 3600);
}

float SpriteTextureCache::QuantizeFillAmount(float amount) {
  return std::round(std::clamp(amount, 0.0f, 1.0f) * FILL_STEPS) / FILL_STEPS;
}

const SpriteTextureCache::Texture* SpriteTextureCache::Get(const SpriteTextureKey& key, long long frame) {
  if (auto found = entries_.find(key); found != entries_.end()) {
    found->second.lastUsed = frame;
    return found->second.texture.texture ? &found->second.texture : nullptr;
  }
  RasterRequest request;
  request.shape = key.shape;
  request.boxWidth = key.width;
  request.boxHeight = key.height;
  request.rotationDegrees = static_cast<float>(key.angleTenths) / 10.0f;
  request.fill = key.fill;
  RasterImage image = ShapeRasterizer::Rasterize(request);

  Entry entry;
  entry.lastUsed = frame;
  // An empty image still gets an entry, with a null texture and no bytes, so a shape that covers
  // nothing is not rasterised again on the next request.
  if (image.width > 0 && image.height > 0) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
      Debug::LogError(std::string("Renderer: cannot create a sprite texture: ") + SDL_GetError());
    } else {
      SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
      entry.texture = Texture{texture, image.left, image.top, image.width, image.height};
      entry.bytes = image.pixels.size() * sizeof(std::uint32_t);
    }
  }
  bytes_ += entry.bytes;
  ++rasterised_;
  auto [it, inserted] = entries_.emplace(key, entry);
  (void)inserted;
  return it->second.texture.texture ? &it->second.texture : nullptr;
}

// Works in two passes: first by age, then by memory if the rest is still over budget. An entry
// last used in frame 100 survives Trim(400) and goes at Trim(401).
void SpriteTextureCache::Trim(long long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsed > UNUSED_FRAMES) {
      if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
      bytes_ -= it->second.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (bytes_ <= MEMORY_BUDGET) return;
  std::vector<std::pair<long long, SpriteTextureKey>> byAge;
  byAge.reserve(entries_.size());
  // The keys are copied because the map has no order by age, and because the loop below erases
  // from the map while it walks this list.
  for (const auto& [key, entry] : entries_) byAge.emplace_back(entry.lastUsed, key);
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [lastUsed, key] : byAge) {
    // Never drop what the current frame uses: it is about to be presented.
    if (bytes_ <= MEMORY_BUDGET || lastUsed >= frame) break;
    auto it = entries_.find(key);
    if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
}

void SpriteTextureCache::Clear() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture.texture) SDL_DestroyTexture(entry.texture.texture);
  }
  entries_.clear();
  bytes_ = 0;
}

}  // namespace sixths
