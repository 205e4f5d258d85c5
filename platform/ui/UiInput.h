// Pointer input for the interface: which widget is on top under a screen point, pointer down/up with
// the pressed state, and a click sent to a button by its object's name (scripts and tests). The
// window layer feeds it points in screen pixels with the origin at the lower-left corner.
#pragma once

#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/Result.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class Graphic;
class Selectable;

class UiInput {
 public:
  // The topmost raycast target under the point, or nullptr: enabled graphics with raycastTarget on,
  // whose CanvasGroups block raycasts, in draw order.
  [[nodiscard]] static Graphic* RaycastTop(Vector2 screenPixels);
  // The interactable selectable that a press at the point would reach: the first selectable at or
  // above the topmost hit. nullptr when the hit belongs to none, or to one that is not interactable
  // (the hit is blocked, not passed through).
  [[nodiscard]] static Selectable* SelectableAt(Vector2 screenPixels);

  // A pointer press and release; the release clicks the widget it went down on when it is still
  // under the pointer. PointerUp returns whether a click happened.
  static void PointerDown(Vector2 screenPixels);
  static bool PointerUp(Vector2 screenPixels);
  // Down and up at the same point. Fails with a message when nothing clickable is there.
  static Result<void> ClickAt(Vector2 screenPixels);

  // Clicks the button (or toggle) on the first active object with this name. Fails, clicking
  // nothing, when there is no such active object, it has no button, or the button is not
  // interactable.
  static Result<void> Click(std::string_view objectName);

  // Forgets the pressed widget (Engine::Reset).
  static void Reset();

 private:
  static inline Ref<Selectable> pressed_;
};

}  // namespace sixths
