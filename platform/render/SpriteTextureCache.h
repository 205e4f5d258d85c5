// Textures of rasterised sprites, keyed by shape, size bucket, angle and fill, so that each look is
// drawn on the CPU once and then only copied. SdlRenderBackend owns one; textures unused for a few
// seconds are dropped, and the total stays under a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/graphics/ShapeDesc.h"
#include "platform/render/DrawCommands.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sixths {

struct SpriteTextureKey {
  ShapeDesc shape;
  int width = 0;
  int height = 0;
  // Rotation baked into the texture, in tenths of a degree counter-clockwise (0 when it is not).
  int angleTenths = 0;
  FillMask fill{};
  // Colour baked into the picture (the software path bakes opaque tints; the GPU path tints at draw).
  Rgba tint{};
  bool operator==(const SpriteTextureKey&) const = default;
};

struct SpriteTextureKeyHash {
  std::size_t operator()(const SpriteTextureKey& key) const;
};

class SpriteTextureCache {
 public:
  // Frames a texture may go unused before Trim drops it (five seconds at 60 fps).
  static constexpr long long UNUSED_FRAMES = 300;
  static constexpr std::size_t MEMORY_BUDGET = 48u << 20;
  // Sizes up to this many pixels are exact; larger ones snap to steps of SIZE_STEP (2 %).
  static constexpr int EXACT_SIZE_LIMIT = 64;
  static constexpr double SIZE_STEP = 1.02;
  // Baked rotations snap to this many tenths of a degree.
  static constexpr int ANGLE_STEP_TENTHS = 5;

  struct Texture {
    SDL_Texture* texture = nullptr;
    // Placement of the bitmap relative to the top-left of its (bucket-sized) box.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  explicit SpriteTextureCache(SDL_Renderer* renderer);
  ~SpriteTextureCache();
  SpriteTextureCache(const SpriteTextureCache&) = delete;
  SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

  // The texture for the key, rasterised now when missing; null when the shape covers nothing.
  const Texture* Get(const SpriteTextureKey& key, long long frame);
  // Drops textures unused for UNUSED_FRAMES and, over budget, the least recently used ones.
  void Trim(long long frame);
  void Clear();

  [[nodiscard]] std::size_t Bytes() const { return bytes_; }
  // Textures rasterised since the cache was made.
  [[nodiscard]] std::uint64_t Rasterised() const { return rasterised_; }
  [[nodiscard]] std::size_t Count() const { return entries_.size(); }

  [[nodiscard]] static int QuantizeSize(float pixels);
  [[nodiscard]] static int QuantizeAngleTenths(float degrees);
  [[nodiscard]] static float QuantizeFillAmount(float amount);

 private:
  struct Entry {
    Texture texture;
    std::size_t bytes = 0;
    long long lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  std::unordered_map<SpriteTextureKey, Entry, SpriteTextureKeyHash> entries_;
  std::size_t bytes_ = 0;
  std::uint64_t rasterised_ = 0;
};

}  // namespace sixths
