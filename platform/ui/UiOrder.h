// The order in which the interface is drawn, shared by drawing and hit-testing: root canvases by
// sortingOrder (then creation order), and inside each canvas its tree depth-first, parents before
// children and earlier siblings before later ones. Later means on top.
#pragma once

#include <vector>

namespace sixths {

class Canvas;
class Graphic;

class UiOrder {
 public:
  // Active root canvases (no canvas above them), bottom first.
  [[nodiscard]] static std::vector<Canvas*> RootCanvases();
  // Every graphic that is active and enabled under a root canvas, bottom first.
  [[nodiscard]] static std::vector<Graphic*> Graphics();
  // The root canvas above `graphic`, or nullptr when it is not under one.
  [[nodiscard]] static Canvas* CanvasOf(const Graphic& graphic);
};

}  // namespace sixths
