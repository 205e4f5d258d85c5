// A picture widget: a sprite tinted by the colour, drawn simple or filled (part of it shown, by
// fillAmount, horizontally, vertically or as a radial sweep). Progress bars and timers set
// fillAmount; the window layer draws it.
#pragma once

#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"

namespace sixths {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // Where the fill starts: for Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top; for the
  // radial methods 0 = bottom, 1 = right, 2 = top, 3 = left.
  using FillOrigin = int;

  Image() = default;
  Image(const Image&) = default;

  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  FillOrigin fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  [[nodiscard]] float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1].
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.f;
};

}  // namespace sixths
