// Textures of rendered strings for the GPU drawing path of SdlRenderBackend: each string is rendered
// white once per size, weight and wrap width and tinted when drawn; unused ones are dropped.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/DrawCommands.h"
#include "platform/render/FontLibrary.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sixths {

class TextTextureCache {
 public:
  static constexpr long long UNUSED_FRAMES = 300;

  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  TextTextureCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextTextureCache();
  TextTextureCache(const TextTextureCache&) = delete;
  TextTextureCache& operator=(const TextTextureCache&) = delete;

  // The rendered string; null for empty text or a font that failed.
  const Texture* Get(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth, long long frame);
  void Trim(long long frame);

 private:
  struct Key {
    std::string text;
    int pixelSize;
    FontWeight weight;
    int wrapWidth;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    Texture texture;
    long long lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace sixths
