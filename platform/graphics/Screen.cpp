#include "platform/graphics/Screen.h"

#include <algorithm>

namespace sixths {

Rect Screen::safeArea() {
  // Left and bottom are clamped first and the opposite edges get what remains, so no size goes
  // negative: width 1080 with insets 1000 and 200 gives right 80 and width 0.
  const int left = std::clamp(insets_.left, 0, width_);
  const int right = std::clamp(insets_.right, 0, width_ - left);
  const int bottom = std::clamp(insets_.bottom, 0, height_);
  const int top = std::clamp(insets_.top, 0, height_ - bottom);
  return Rect(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(width_ - left - right),
              static_cast<float>(height_ - bottom - top));
}

ScreenOrientation Screen::orientation() {
  if (orientation_ != ScreenOrientation::Unknown) return orientation_;
  return height_ >= width_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetSize(int width, int height) {
  // Set from the window every frame: the revision moves only when the size does.
  const int w = std::max(width, 1);
  const int h = std::max(height, 1);
  if (w == width_ && h == height_) return;
  ++sizeRevision_;
  width_ = w;
  height_ = h;
}

void Screen::Reset() {
  ++sizeRevision_;
  width_ = 1080;
  height_ = 2340;
  dpi_ = DEFAULT_DPI;
  insets_ = {};
  orientation_ = ScreenOrientation::Unknown;
}

}  // namespace sixths
