// Pointer input for the interface: which widget is on top under a screen point, pointer down/up with
// the pressed state, drags and wheel turns that scroll a list, and a click sent to a button by its
// object's name (scripts and tests). The window layer feeds it points in screen pixels with the
// origin at the lower-left corner.
#pragma once

#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/Result.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class Canvas;
class Graphic;
class ScrollRect;
class Selectable;

class UiInput {
 public:
  // How far a press on a scroll list travels, in screen pixels, before it becomes a drag of the list.
  // A drag never clicks the widget it started on; a shorter wobble still does.
  static constexpr float DRAG_THRESHOLD_PIXELS = 10.f;

  // The topmost raycast target under the point, or nullptr: enabled graphics with raycastTarget on,
  // whose CanvasGroups block raycasts, in draw order. Inside a scroll list only the part within
  // its viewport counts, as only that part is drawn.
  [[nodiscard]] static Graphic* RaycastTop(Vector2 screenPixels);
  // The interactable selectable that a press at the point would reach: the first selectable at or
  // above the topmost hit. nullptr when the hit belongs to none, or to one that is not interactable
  // (the hit is blocked, not passed through).
  [[nodiscard]] static Selectable* SelectableAt(Vector2 screenPixels);

  // The enabled scroll list that holds the topmost hit, with the point inside its viewport (the
  // innermost such list), or nullptr. A widget drawn over the list hides it.
  [[nodiscard]] static ScrollRect* ScrollRectAt(Vector2 screenPixels);

  // A pointer press and release; the release clicks the widget it went down on when it is still
  // under the pointer and the press did not become a drag. PointerUp returns whether a click happened.
  static void PointerDown(Vector2 screenPixels);
  static bool PointerUp(Vector2 screenPixels);
  // The pressed pointer moved. Once a press on a scroll list has travelled DRAG_THRESHOLD_PIXELS
  // the list follows the pointer and the pressed widget lets go. Returns whether a list is dragged.
  static bool PointerMove(Vector2 screenPixels);
  [[nodiscard]] static bool dragging() { return dragging_; }
  // A wheel turn of `notches` (x to the right, y away from the user) with the pointer at the
  // point scrolls the list there. False when no list is there.
  static bool Wheel(Vector2 screenPixels, Vector2 notches);
  // Down and up at the same point. Fails with a message when nothing clickable is there.
  static Result<void> ClickAt(Vector2 screenPixels);

  // Clicks the button (or toggle) on the first active object with this name. Fails, clicking
  // nothing, when there is no such active object, it has no button, or the button is not
  // interactable.
  static Result<void> Click(std::string_view objectName);

  // Forgets the pressed widget (Engine::Reset).
  static void Reset();

 private:
  struct ListHit {
    ScrollRect* list = nullptr;
    Canvas* canvas = nullptr;
  };
  [[nodiscard]] static ListHit ListAt(Vector2 screenPixels);
  static void EndPress();

  static inline Ref<Selectable> pressed_;
  // The press in progress on a scroll list: the list, where the press began and the pointer was
  // last, and the pixels per canvas unit of its canvas.
  static inline Ref<ScrollRect> pressedList_;
  static inline Vector2 pressPoint_{};
  static inline Vector2 lastPoint_{};
  static inline float listScale_ = 1.f;
  static inline bool dragging_ = false;
};

}  // namespace sixths
