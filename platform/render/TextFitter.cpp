/*
 * Finds a font size at which text fits its box, by measuring through a callback and shrinking, and
 * then places the rendered result by its alignment.
 */
#include "platform/render/TextFitter.h"

#include <algorithm>
#include <cmath>

namespace sixths {
namespace {
// Refinement steps when a first estimate of the fitting size is still too large.
constexpr int MAX_FIT_ATTEMPTS = 8;
}  // namespace

int TextFitter::FitSize(const TextDraw& text, const std::function<PixelSize(int)>& renderedSize) {
  int size = std::max(1, static_cast<int>(std::lround(text.pixelSize)));
  for (int attempt = 0; attempt < MAX_FIT_ATTEMPTS && size > MIN_PIXEL_SIZE; ++attempt) {
    const PixelSize rendered = renderedSize(size);
    if (rendered.width <= 0) break;
    // Wrapped text can still be too wide when one word is longer than the line.
    const bool tooWide = text.box.width > 0 && static_cast<float>(rendered.width) > text.box.width + 1;
    const bool tooTall = text.wrap && text.box.height > 0 && static_cast<float>(rendered.height) > text.box.height + 1;
    if (!tooWide && !tooTall) break;
    // Width shrinks in step with the size, but wrapped height falls roughly with its square, as
    // smaller text also needs fewer lines: 160 high in a box of 40 gives a factor of 0.5.
    const float ratio = tooWide ? text.box.width / static_cast<float>(rendered.width)
                                : std::sqrt(text.box.height / static_cast<float>(rendered.height));
    // Taking at least one pixel off guarantees progress when the ratio is close to 1.
    size = std::max(MIN_PIXEL_SIZE, std::min(size - 1, static_cast<int>(static_cast<float>(size) * ratio)));
  }
  return size;
}

PixelRect TextFitter::Place(const TextDraw& text, PixelSize rendered) {
  const PixelRect& box = text.box;
  const float w = static_cast<float>(rendered.width);
  const float h = static_cast<float>(rendered.height);
  float x = box.x;
  if (text.align == TextAlign::Center) x = box.x + (box.width - w) / 2;
  if (text.align == TextAlign::Right) x = box.x + box.width - w;
  float y = box.y;
  if (text.verticalAlign == TextVerticalAlign::Middle) y = box.y + (box.height - h) / 2;
  if (text.verticalAlign == TextVerticalAlign::Bottom) y = box.y + box.height - h;
  const float cx = box.x + box.width / 2;
  const float cy = box.y + box.height / 2;
  // Scales around the box centre: a left edge at 60 in a box from 0 to 100 moves to 70 at scale 2.
  return PixelRect{cx + (x - cx) * text.scale, cy + (y - cy) * text.scale, w * text.scale, h * text.scale};
}

}  // namespace sixths
