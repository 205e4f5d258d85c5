// Builds screen-space interface at run time: a canvas scaled with the screen, rectangles, a blank
// white sprite, and a message window the user cannot close (nothing in the game puts one up).
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/graphics/Sprite.h"

namespace sixths {

class Canvas;
class RectTransform;
class Transform;

class UIHelper : public Behaviour {
 public:
  static constexpr int CANVAS_ORDER = 90;
  static constexpr float SPRITE_PIXELS_PER_UNIT = 40.f;
  static constexpr float BACKDROP_ALPHA = 0.75f;
  static constexpr float WINDOW_WIDTH = 500.f;
  static constexpr float WINDOW_HEIGHT = 300.f;
  static constexpr int WINDOW_FONT_SIZE = 40;

  UIHelper() = default;
  UIHelper(const UIHelper&) = default;

  // A new root canvas (order CANVAS_ORDER) whose scaler matches the width of a reference resolution
  // of the screen's own pixels, as the main camera draws the whole screen.
  Canvas* CreateCanvas();
  // A rectangle of (w, h) under `parent`, centred; (-1, -1) is the screen's size in pixels.
  RectTransform* CreateRect(Transform* parent, int w, int h);
  // The same blank opaque white sprite on every call of this component.
  const Sprite& spriteZero();
  // A dimmed screen with a white 500 × 300 box of black text over it; it has no button and stays until
  // its objects are destroyed.
  void ShowUnhideableWindow(const std::string& message);

 private:
  std::optional<Sprite> _sprZero;
};

}  // namespace sixths
