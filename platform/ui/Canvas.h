// The root of a screen-space interface: it sizes its own RectTransform to the screen in canvas units
// (screen pixels ÷ the scale factor of its CanvasScaler, if any) with its lower-left corner at the
// origin, so that every widget below has a rect in canvas units. Root canvases draw by sortingOrder,
// higher on top. The window layer converts pixels with ScreenToCanvas.
#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class RectTransform;

class Canvas : public Behaviour {
 public:
  Canvas() = default;
  Canvas(const Canvas&) = default;

  int sortingOrder = 0;

  // Pixels per canvas unit.
  [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
  [[nodiscard]] RectTransform* rectTransform() const;
  // Lays the canvas out for the current screen now (done each frame when the screen changes).
  void Refresh();
  // A point in screen pixels (origin lower-left, as Screen reports) to canvas units, and back.
  [[nodiscard]] Vector2 ScreenToCanvas(Vector2 pixels) const { return pixels / scaleFactor_; }
  [[nodiscard]] Vector2 CanvasToScreen(Vector2 point) const { return point * scaleFactor_; }

 protected:
  void Awake() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  // The screen or the scaler's factor changed since the last layout.
  [[nodiscard]] bool NeedsLayout() const;
  float scaleFactor_ = 1.f;
  Vector2 laidOutFor_{-1.f, -1.f};
  float laidOutScale_ = -1.f;
  // The screen's and the scalers' revisions at which NeedsLayout last found the layout current.
  mutable std::uint64_t currentAtScreen_ = ~std::uint64_t{0};
  mutable std::uint64_t currentAtScalers_ = ~std::uint64_t{0};
};

}  // namespace sixths
