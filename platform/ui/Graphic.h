// The base of the drawable widgets (Image, Text): a tint colour, whether the widget catches pointer
// hits (raycastTarget), and the opacity it is drawn with once the CanvasGroups above it apply.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace sixths {

class RectTransform;

class Graphic : public Behaviour {
 public:
  Graphic() = default;
  Graphic(const Graphic&) = default;

  Color color = Color::white();
  // When true, a pointer over the widget hits it (and whatever selectable it belongs to).
  bool raycastTarget = true;

  [[nodiscard]] RectTransform* rectTransform() const;
  // color.a times the alpha of every CanvasGroup above (up to one that ignores its parents).
  [[nodiscard]] float EffectiveAlpha() const;
  // For fades: the colour's alpha alone.
  [[nodiscard]] float alpha() const { return color.a; }
  void SetAlpha(float value) { color.a = value; }
};

}  // namespace sixths
