/*
 * Routes pointer input to widgets by finding the topmost graphic under a point and walking up its
 * parents to a selectable or a scroll list. One press is tracked at a time in static state:
 * PointerDown may record both a widget and a list, PointerMove can turn the press into a drag that
 * releases the widget, and PointerUp clicks what is still held. Points arrive in screen pixels and
 * are converted by the canvas of the graphic under test. Click by name goes straight to the
 * selectable and skips the hit test.
 */
#include "platform/ui/UiInput.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiOrder.h"

namespace sixths {

namespace {
// The initializer runs for its side effect of registering the hook; the bool merely gives it
// something to initialize.
const bool resetRegistered = [] {
  Engine::AddResetHook([] { UiInput::Reset(); });
  return true;
}();
}  // namespace

UiInput::ListHit UiInput::ListAt(Vector2 screenPixels) {
  Graphic* hit = RaycastTop(screenPixels);
  if (hit == nullptr) return {};
  Canvas* canvas = UiOrder::CanvasOf(*hit);
  if (canvas == nullptr) return {};
  const Vector2 point = canvas->ScreenToCanvas(screenPixels);
  for (const Transform* at = hit->transform(); at != nullptr; at = at->parent()) {
    for (ScrollRect* list : at->gameObject()->GetComponents<ScrollRect>()) {
      if (!list->enabled()) continue;
      // A list whose viewport misses the point is passed over, and the search goes on to the lists
      // further out.
      if (const RectTransform* view = list->viewRect(); view != nullptr && view->ContainsWorldPoint(point)) {
        return {list, canvas};
      }
    }
  }
  return {};
}

Graphic* UiInput::RaycastTop(Vector2 screenPixels) {
  const std::vector<Graphic*> graphics = UiOrder::Graphics();
  const std::vector<const RectTransform*> viewports = ScrollRect::Viewports();
  // The graphics come in draw order, so walking backwards meets the one drawn last, which is on
  // top, first.
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    Graphic* graphic = *it;
    if (!graphic->raycastTarget || !CanvasGroup::BlocksRaycastsAt(*graphic->gameObject())) continue;
    RectTransform* rect = graphic->rectTransform();
    Canvas* canvas = UiOrder::CanvasOf(*graphic);
    if (rect == nullptr || canvas == nullptr) continue;
    const Vector2 point = canvas->ScreenToCanvas(screenPixels);
    if (rect->ContainsWorldPoint(point) && ScrollRect::ShowsThrough(viewports, *rect, point)) return graphic;
  }
  return nullptr;
}

Selectable* UiInput::SelectableAt(Vector2 screenPixels) {
  Graphic* hit = RaycastTop(screenPixels);
  if (hit == nullptr) return nullptr;
  for (const Transform* at = hit->transform(); at != nullptr; at = at->parent()) {
    for (Selectable* selectable : at->gameObject()->GetComponents<Selectable>()) {
      if (!selectable->enabled()) continue;
      // The first enabled selectable decides. A button that is not interactable inside a clickable
      // panel gives nullptr and does not hand the press to the panel.
      return selectable->IsInteractable() ? selectable : nullptr;
    }
  }
  return nullptr;
}

ScrollRect* UiInput::ScrollRectAt(Vector2 screenPixels) { return ListAt(screenPixels).list; }

void UiInput::PointerDown(Vector2 screenPixels) {
  // A second press without a release in between lets go of the earlier widget without clicking it.
  if (Selectable* previous = pressed_.Get()) previous->OnPointerUp(false);
  EndPress();
  Selectable* target = SelectableAt(screenPixels);
  pressed_ = target;
  if (target != nullptr) target->OnPointerDown();
  if (const ListHit hit = ListAt(screenPixels); hit.list != nullptr) {
    pressedList_ = hit.list;
    pressPoint_ = screenPixels;
    lastPoint_ = screenPixels;
    // The scale is divided by later, so one that is not positive is replaced by 1. At a scale of
    // 2, a move of 30 pixels scrolls 15 units.
    listScale_ = hit.canvas->scaleFactor() > 0.f ? hit.canvas->scaleFactor() : 1.f;
  }
}

bool UiInput::PointerMove(Vector2 screenPixels) {
  ScrollRect* list = pressedList_.Get();
  if (list == nullptr) return false;
  if (!dragging_) {
    if (Vector2::Distance(screenPixels, pressPoint_) < DRAG_THRESHOLD_PIXELS) return false;
    dragging_ = true;
    // Releasing with false clears the pressed look without a click, and forgetting the widget
    // makes the later PointerUp return false.
    if (Selectable* target = pressed_.Get()) target->OnPointerUp(false);
    pressed_ = nullptr;
  }
  // Screen and canvas both have y up, so the content moves as the pointer does.
  list->ScrollBy((screenPixels - lastPoint_) * (1.f / listScale_));
  // Until the drag begins this still holds the press point, so the first scroll covers the whole
  // way: 12 pixels if the threshold is passed at 12.
  lastPoint_ = screenPixels;
  return true;
}

bool UiInput::Wheel(Vector2 screenPixels, Vector2 notches) {
  ScrollRect* list = ScrollRectAt(screenPixels);
  if (list == nullptr) return false;
  list->ScrollByWheel(notches);
  return true;
}

// The points and the scale may keep old values, because they are read only while a list is pressed
// and PointerDown sets them along with it.
void UiInput::EndPress() {
  pressedList_ = nullptr;
  dragging_ = false;
}

bool UiInput::PointerUp(Vector2 screenPixels) {
  Selectable* target = pressed_.Get();
  // The press is forgotten before the widget is told, so a click handler that calls back into
  // UiInput finds none in progress.
  pressed_ = nullptr;
  EndPress();
  if (target == nullptr) return false;
  // Both answers are taken before OnPointerUp, which clears the pressed flag and may run a handler
  // that changes what lies under the point.
  const bool over = SelectableAt(screenPixels) == target;
  const bool wasPressed = target->isPressed();
  target->OnPointerUp(over);
  return over && wasPressed;
}

Result<void> UiInput::ClickAt(Vector2 screenPixels) {
  // Checking first means a failed call leaves any press in progress untouched.
  if (SelectableAt(screenPixels) == nullptr) {
    return Error{fmt::format("nothing clickable at ({}, {})", screenPixels.x, screenPixels.y)};
  }
  PointerDown(screenPixels);
  if (!PointerUp(screenPixels)) return Error{"the click did not reach the widget"};
  return {};
}

// Takes no account of position, so a widget that is covered or scrolled out of view is clicked
// too. Among several selectables on the object, the first enabled one is used.
Result<void> UiInput::Click(std::string_view objectName) {
  GameObject* object = GameObject::Find(objectName);
  if (object == nullptr) return Error{fmt::format("click {}: no active object has this name", objectName)};
  Selectable* selectable = nullptr;
  for (Selectable* candidate : object->GetComponents<Selectable>()) {
    if (candidate->enabled()) {
      selectable = candidate;
      break;
    }
  }
  if (selectable == nullptr) return Error{fmt::format("click {}: the object has no enabled button", objectName)};
  if (!selectable->Click()) return Error{fmt::format("click {}: the button is not interactable", objectName)};
  return {};
}

// Drops the press without calling OnPointerUp, so the widget gets no release and no click.
void UiInput::Reset() {
  pressed_ = nullptr;
  EndPress();
}

}  // namespace sixths
