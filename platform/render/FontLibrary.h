// The two DejaVu faces at every size in use, for both drawing paths of SdlRenderBackend: measures
// strings and renders them white into ARGB bitmaps, which the texture and bitmap caches tint. Sizes
// unused for a while are closed again.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"
#include "platform/render/ShapeRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace sixths {

class FontLibrary {
 public:
  static constexpr const char* REGULAR_FONT = "DejaVuSans.ttf";
  static constexpr const char* BOLD_FONT = "DejaVuSans-Bold.ttf";
  static constexpr long long UNUSED_FRAMES = 600;

  explicit FontLibrary(std::string fontDirectory);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Checks that both faces open; returns the reason when one does not.
  [[nodiscard]] std::string Check();
  [[nodiscard]] PixelSize Measure(std::string_view text, int pixelSize, FontWeight weight, long long frame);
  // White text with anti-aliased alpha; wrapWidth 0 breaks only at "\n". Empty on failure.
  [[nodiscard]] RasterImage Render(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth, long long frame);
  void Trim(long long frame);

 private:
  struct Face {
    TTF_Font* font = nullptr;
    long long lastUsed = 0;
  };
  TTF_Font* Open(int pixelSize, FontWeight weight, long long frame);

  std::string directory_;
  std::map<std::pair<int, FontWeight>, Face> faces_;
};

}  // namespace sixths
