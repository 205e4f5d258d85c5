// Text layout shared by both drawing paths: the font size a text is drawn at (smaller when it does
// not fit its box, never below a readable minimum) and where the rendered text lands for its
// alignment and scale.
#pragma once

#include <functional>

#include "platform/render/DrawCommands.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

class TextFitter {
 public:
  static constexpr int MIN_PIXEL_SIZE = 6;

  // The requested size, rounded, unless the text rendered at that size is wider than its box (or,
  // wrapped, taller); then the largest size that fits, down to MIN_PIXEL_SIZE.
  // renderedSize gives the size of the rendered text at a font size.
  [[nodiscard]] static int FitSize(const TextDraw& text, const std::function<PixelSize(int)>& renderedSize);
  // The rectangle the rendered text covers, after alignment in its box and scaling about the box centre.
  [[nodiscard]] static PixelRect Place(const TextDraw& text, PixelSize rendered);
};

}  // namespace sixths
