/*
 * Scrolls by comparing the world rectangles of content and viewport and shifting the content's
 * world position, so it works with whatever anchors the content has. TravelAlong measures the
 * current offset and the range; SetOffsetAlong clamps a wanted offset and moves the content by the
 * difference. The normalized setters, drags and wheel turns all end there and then raise
 * onValueChanged. No scroll position is stored, so content moved or resized elsewhere is picked up
 * at the next reading.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<ScrollRect, Behaviour> registration{"ScrollRect"};
constexpr int AXIS_X = 0;
constexpr int AXIS_Y = 1;
}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* view = viewport.Get()) return view;
  return dynamic_cast<RectTransform*>(transform());
}

// With the viewport's top at 500 and height 400, and the content's top at 560 and height 1000, the
// vertical offset is 60 and the range 600. Without content or a view both are zero.
ScrollRect::Travel ScrollRect::TravelAlong(int axis) const {
  RectTransform* view = View();
  RectTransform* moved = content.Get();
  if (view == nullptr || moved == nullptr) return {};
  const Rect viewRect = view->WorldRect();
  const Rect contentRect = moved->WorldRect();
  if (axis == AXIS_X) {
    // Offset 0: the content's left edge at the viewport's left edge.
    return {viewRect.xMin() - contentRect.xMin(), std::max(0.f, contentRect.width - viewRect.width)};
  }
  // Offset 0: the content's top edge at the viewport's top edge; it grows as the content moves up.
  return {contentRect.yMax() - viewRect.yMax(), std::max(0.f, contentRect.height - viewRect.height)};
}

void ScrollRect::SetOffsetAlong(int axis, float offset) {
  RectTransform* moved = content.Get();
  if (moved == nullptr) return;
  const Travel travel = TravelAlong(axis);
  // A range of zero forces the offset to 0, which brings short content back to the top or left
  // edge.
  const float wanted = std::clamp(offset, 0.f, travel.range);
  Vector3 position = moved->position();
  if (axis == AXIS_X) {
    position.x -= wanted - travel.offset;
  } else {
    // The signs differ because the vertical offset grows as the content moves up, the horizontal
    // one as it moves left. Going from offset 60 to 100 raises y by 40.
    position.y += wanted - travel.offset;
  }
  moved->SetPosition(position);
}

float ScrollRect::verticalNormalizedPosition() const {
  const Travel travel = TravelAlong(AXIS_Y);
  // An offset of 60 in a range of 600 reads as 0.9. The check on the range also avoids a division
  // by zero.
  return travel.range <= 0.f ? 1.f : 1.f - std::clamp(travel.offset / travel.range, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  const Travel travel = TravelAlong(AXIS_Y);
  SetOffsetAlong(AXIS_Y, (1.f - std::clamp(value, 0.f, 1.f)) * travel.range);
  onValueChanged.InvokeAs("ScrollRect.onValueChanged", normalizedPosition());
}

float ScrollRect::horizontalNormalizedPosition() const {
  const Travel travel = TravelAlong(AXIS_X);
  return travel.range <= 0.f ? 0.f : std::clamp(travel.offset / travel.range, 0.f, 1.f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  const Travel travel = TravelAlong(AXIS_X);
  SetOffsetAlong(AXIS_X, std::clamp(value, 0.f, 1.f) * travel.range);
  onValueChanged.InvokeAs("ScrollRect.onValueChanged", normalizedPosition());
}

// A disabled axis stays put, but the event is raised on every call, even when the clamp leaves the
// content in place.
void ScrollRect::ScrollBy(Vector2 delta) {
  // Dragging the content up (positive y) reveals what lies below: the offset from the top grows.
  if (vertical) SetOffsetAlong(AXIS_Y, TravelAlong(AXIS_Y).offset + delta.y);
  if (horizontal) SetOffsetAlong(AXIS_X, TravelAlong(AXIS_X).offset - delta.x);
  onValueChanged.InvokeAs("ScrollRect.onValueChanged", normalizedPosition());
}

void ScrollRect::ScrollByWheel(Vector2 notches) {
  // One notch away from the user gives a y of -40, which lowers the offset and shows what lies
  // above.
  Vector2 delta{-notches.x, -notches.y};
  // On a sideways list one notch away becomes an x of +40, which moves back towards the left edge.
  if (horizontal && !vertical && notches.x == 0.f) delta = Vector2{notches.y, 0.f};
  ScrollBy(delta * WHEEL_NOTCH_UNITS);
}

std::vector<const RectTransform*> ScrollRect::Viewports() {
  std::vector<const RectTransform*> views;
  for (ScrollRect* scroll : Object::FindObjectsOfType<ScrollRect>()) {
    if (const RectTransform* view = scroll->View()) views.push_back(view);
  }
  return views;
}

bool ScrollRect::ShowsThrough(const std::vector<const RectTransform*>& viewports, const Transform& at,
                              Vector2 worldPoint) {
  if (viewports.empty()) return true;
  // With nested lists the point must lie inside every listed viewport above the widget, so one
  // miss is enough to hide it.
  for (const Transform* above = at.parent(); above != nullptr; above = above->parent()) {
    const bool isView = std::find(viewports.begin(), viewports.end(), above) != viewports.end();
    if (isView && !static_cast<const RectTransform*>(above)->ContainsWorldPoint(worldPoint)) return false;
  }
  return true;
}

}  // namespace sixths
