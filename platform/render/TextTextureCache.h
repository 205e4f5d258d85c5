// Fonts and the textures of rendered strings for SdlRenderBackend. Text is rendered white once per
// string, size and wrap width, then tinted when drawn; unused textures are dropped after a while.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace sixths {

class TextTextureCache {
 public:
  static constexpr long long UNUSED_FRAMES = 300;
  // The smallest font size text shrinks to when it does not fit its box.
  static constexpr int MIN_PIXEL_SIZE = 6;
  static constexpr const char* REGULAR_FONT = "DejaVuSans.ttf";
  static constexpr const char* BOLD_FONT = "DejaVuSans-Bold.ttf";

  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  TextTextureCache(SDL_Renderer* renderer, std::string fontDirectory);
  ~TextTextureCache();
  TextTextureCache(const TextTextureCache&) = delete;
  TextTextureCache& operator=(const TextTextureCache&) = delete;

  // Checks that both fonts open; returns the reason when one does not.
  [[nodiscard]] std::string CheckFonts();
  // The rendered string; wrapWidth 0 keeps one line per "\n"-separated line. Null for empty text.
  const Texture* Get(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth, long long frame);
  [[nodiscard]] PixelSize Measure(std::string_view text, int pixelSize, FontWeight weight);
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

  TTF_Font* Font(int pixelSize, FontWeight weight);

  SDL_Renderer* renderer_;
  std::string fontDirectory_;
  std::map<std::pair<int, FontWeight>, TTF_Font*> fonts_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace sixths
