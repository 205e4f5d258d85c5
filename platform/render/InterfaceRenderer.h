// Draws the interface canvases over the world: every active graphic in UiOrder's order, images as
// sprites (tint, fill, the opacity of the canvas groups above, the pressed or disabled look of the
// button they show) and texts laid out in their rect, clipped to the viewport of any scroll list
// above them. SceneRenderer runs it as its interface pass.
#pragma once

#include "platform/engine/Color.h"
#include "platform/render/IRenderBackend.h"

namespace sixths {

class InterfaceRenderer {
 public:
  // How a button's target graphic is tinted while pressed, and while it cannot be pressed.
  static constexpr Color PRESSED_TINT = Color(0.78f, 0.78f, 0.78f, 1.f);
  static constexpr Color DISABLED_TINT = Color(0.78f, 0.78f, 0.78f, 0.5f);

  static void Draw(IRenderBackend& backend);
};

}  // namespace sixths
