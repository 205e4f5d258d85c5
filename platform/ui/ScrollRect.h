// A scroll list: a content rect moved inside a viewport rect (the scroll list's own rect unless
// set) by UiInput's drags and wheel turns, and clipped to the viewport when drawn. The normalized
// positions run from 0 to 1: vertical 1 shows the top of the content, horizontal 0 its left edge.
// Content no larger than the viewport sits at the top (left) and does not move.
#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

class ScrollRect : public Behaviour {
 public:
  // Canvas units the content moves per wheel notch: about half a list row.
  static constexpr float WHEEL_NOTCH_UNITS = 40.f;

  ScrollRect() = default;
  ScrollRect(const ScrollRect&) = default;

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  // Raised with the normalized position after every change made through this component.
  Event<Vector2> onValueChanged;

  [[nodiscard]] float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  [[nodiscard]] float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  [[nodiscard]] Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  // Moves the content by `delta` canvas units along the enabled axes (a drag or wheel), kept in range.
  void ScrollBy(Vector2 delta);
  // A wheel turn of `notches` (x to the right, y away from the user; trackpads give fractions).
  // Turning away brings back what lies above, turning right what lies to the right; a list that
  // only scrolls sideways takes the plain wheel too.
  void ScrollByWheel(Vector2 notches);

  // The viewport rect this list clips its content to.
  [[nodiscard]] RectTransform* viewRect() const { return View(); }
  // The viewports of every scroll list in the scene.
  [[nodiscard]] static std::vector<const RectTransform*> Viewports();
  // Whether a world point on a widget at `at` shows: inside every one of `viewports` that holds the
  // widget. The widget's own rect is not tested, only the viewports above it.
  [[nodiscard]] static bool ShowsThrough(const std::vector<const RectTransform*>& viewports, const Transform& at,
                                         Vector2 worldPoint);

 private:
  [[nodiscard]] RectTransform* View() const;
  // Where the content can go along one axis: its offset now and the most it can move.
  struct Travel {
    float offset = 0.f;
    float range = 0.f;
  };
  [[nodiscard]] Travel TravelAlong(int axis) const;
  void SetOffsetAlong(int axis, float offset);
};

}  // namespace sixths
