// PNG files of 0xAARRGGBB pixels, through libpng alone: screenshots are written with it, and tests
// and tools read them back to check their colours. (A general image loader would bring a decoder
// for every format into the process at start-up.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Result.h"
#include "platform/render/ShapeRasterizer.h"

namespace sixths {

class PngFile {
 public:
  // The picture in 0xAARRGGBB rows (left and top are 0); on failure an empty image and the reason.
  [[nodiscard]] static RasterImage Load(const std::string& path, std::string* error = nullptr);
  // Writes `width` × `height` pixels, row after row, with their alpha; the error names the file.
  [[nodiscard]] static Result<void> Save(const std::string& path, const std::uint32_t* pixels, int width, int height);
};

}  // namespace sixths
