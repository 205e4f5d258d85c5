/*
 * Get finds a string by text, size, weight and wrap width, or renders it with the font library and
 * uploads the pixels; Trim destroys entries that have not been asked for lately. The frame number
 * given to both is their only clock, so callers must pass the same counter. The map owns the
 * textures: a pointer from Get holds until Trim drops its entry or the cache ends.
 */
#include "platform/render/TextTextureCache.h"

#include <SDL.h>

#include <functional>

namespace sixths {

std::size_t TextTextureCache::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<std::string>{}(key.text);
  h ^= static_cast<std::size_t>(key.pixelSize) * 0x9e3779b97f4a7c15ull;
  h ^= static_cast<std::size_t>(key.wrapWidth) << 20;
  h ^= key.weight == FontWeight::Bold ? 0x5555u : 0u;
  return h;
}

// SDL destroys a renderer's textures along with it, so the cache has to go before the renderer
// does.
TextTextureCache::~TextTextureCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture.texture) SDL_DestroyTexture(entry.texture.texture);
  }
}

const TextTextureCache::Texture* TextTextureCache::Get(std::string_view text, int pixelSize, FontWeight weight,
                                                       int wrapWidth, long long frame) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  Key key{std::string(text), pixelSize, weight, wrapWidth};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame;
    return it->second.texture.texture ? &it->second.texture : nullptr;
  }
  Entry entry;
  entry.lastUsed = frame;
  const RasterImage image = fonts_.Render(text, pixelSize, weight, wrapWidth);
  if (image.width > 0 && image.height > 0) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture) {
      SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
      entry.texture = Texture{texture, image.width, image.height};
    }
  }
  // A failed render is kept as well, with a null texture, so that asking again each frame does not
  // render again.
  auto [it, inserted] = entries_.emplace(std::move(key), entry);
  (void)inserted;
  return it->second.texture.texture ? &it->second.texture : nullptr;
}

void TextTextureCache::Trim(long long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry last used at frame 100 survives Trim(400) and goes at Trim(401).
    if (frame - it->second.lastUsed > UNUSED_FRAMES) {
      if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sixths
