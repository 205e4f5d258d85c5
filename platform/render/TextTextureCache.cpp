#include "platform/render/TextTextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "platform/engine/Debug.h"

namespace sixths {

std::size_t TextTextureCache::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<std::string>{}(key.text);
  h ^= static_cast<std::size_t>(key.pixelSize) * 0x9e3779b97f4a7c15ull;
  h ^= static_cast<std::size_t>(key.wrapWidth) << 20;
  h ^= key.weight == FontWeight::Bold ? 0x5555u : 0u;
  return h;
}

TextTextureCache::TextTextureCache(SDL_Renderer* renderer, std::string fontDirectory)
    : renderer_(renderer), fontDirectory_(std::move(fontDirectory)) {}

TextTextureCache::~TextTextureCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture.texture) SDL_DestroyTexture(entry.texture.texture);
  }
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

std::string TextTextureCache::CheckFonts() {
  for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
    if (Font(16, weight) == nullptr) {
      return std::string("cannot open the font ") + fontDirectory_ + "/" +
             (weight == FontWeight::Bold ? BOLD_FONT : REGULAR_FONT) + ": " + TTF_GetError() +
             " (install fonts-dejavu-core)";
    }
  }
  return {};
}

TTF_Font* TextTextureCache::Font(int pixelSize, FontWeight weight) {
  const auto key = std::make_pair(pixelSize, weight);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string path = fontDirectory_ + "/" + (weight == FontWeight::Bold ? BOLD_FONT : REGULAR_FONT);
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  fonts_[key] = font;
  return font;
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
  if (TTF_Font* font = Font(pixelSize, weight)) {
    const SDL_Color white{255, 255, 255, 255};
    // The wrapped renderer also honours "\n", so it serves multi-line text without a wrap width.
    const bool multiLine = wrapWidth > 0 || key.text.find('\n') != std::string::npos;
    SDL_Surface* surface = multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), white,
                                                                      static_cast<Uint32>(std::max(wrapWidth, 0)))
                                     : TTF_RenderUTF8_Blended(font, key.text.c_str(), white);
    if (surface) {
      SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
      if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        entry.texture = Texture{texture, surface->w, surface->h};
      }
      SDL_FreeSurface(surface);
    }
  }
  auto [it, inserted] = entries_.emplace(std::move(key), entry);
  (void)inserted;
  return it->second.texture.texture ? &it->second.texture : nullptr;
}

PixelSize TextTextureCache::Measure(std::string_view text, int pixelSize, FontWeight weight) {
  TTF_Font* font = Font(pixelSize, weight);
  if (font == nullptr || text.empty()) return {};
  int w = 0;
  int h = 0;
  TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
  return {w, h};
}

void TextTextureCache::Trim(long long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsed > UNUSED_FRAMES) {
      if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sixths
