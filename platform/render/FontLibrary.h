// The two DejaVu faces for both drawing paths of SdlRenderBackend: measures strings and renders them
// white into ARGB bitmaps, which the texture and bitmap caches tint. Each face is opened once and
// set to the size asked for (opening a face costs about a millisecond; changing its size does not).
// The files are mapped rather than read through a stream: through stdio, FreeType's reads of the
// glyph tables cost about 1,800 seek and read calls in the first frame alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"
#include "platform/render/ShapeRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace sixths {

class FontLibrary {
 public:
  static constexpr const char* REGULAR_FONT = "DejaVuSans.ttf";
  static constexpr const char* BOLD_FONT = "DejaVuSans-Bold.ttf";

  explicit FontLibrary(std::string fontDirectory);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Checks that both faces open; returns the reason when one does not.
  [[nodiscard]] std::string Check();
  [[nodiscard]] PixelSize Measure(std::string_view text, int pixelSize, FontWeight weight);
  // White text with anti-aliased alpha; wrapWidth 0 breaks only at "\n". Empty on failure.
  [[nodiscard]] RasterImage Render(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth);

 private:
  struct Face {
    TTF_Font* font = nullptr;
    int size = 0;
    bool failed = false;
    // The font file mapped read-only; FreeType reads its tables straight from memory.
    void* mapped = nullptr;
    std::size_t mappedBytes = 0;
  };
  // The face of this weight at this size; nullptr when its file does not open.
  TTF_Font* Open(int pixelSize, FontWeight weight);

  std::string directory_;
  Face regular_;
  Face bold_;
};

}  // namespace sixths
