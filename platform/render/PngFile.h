// Reads a PNG back into ARGB pixels, so that tests and tools can check the colours of screenshots
// without reaching for SDL themselves.
#pragma once

#include <string>

#include "platform/render/ShapeRasterizer.h"

namespace sixths {

class PngFile {
 public:
  // The picture in 0xAARRGGBB rows (left and top are 0); on failure an empty image and the reason.
  [[nodiscard]] static RasterImage Load(const std::string& path, std::string* error = nullptr);
};

}  // namespace sixths
