// The placement of a widget inside its parent's rectangle: anchors (fractions of the parent's rect),
// a pivot (a fraction of its own rect), the size beyond the anchors' span (sizeDelta) and the pivot's
// offset from the anchors (anchoredPosition). It takes the place of the object's plain Transform
// (AddComponent<RectTransform>()), so world positions, parenting and tweens work as for any object;
// rectangle units are canvas units. Widgets, screen fitting and the window layer read it.
#pragma once

#include <functional>

#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class RectTransform : public Transform {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  [[nodiscard]] Vector2 anchorMin() const { return anchorMin_; }
  [[nodiscard]] Vector2 anchorMax() const { return anchorMax_; }
  [[nodiscard]] Vector2 pivot() const { return pivot_; }
  [[nodiscard]] Vector2 sizeDelta() const { return sizeDelta_; }
  // Changing anchors, pivot or size keeps the anchoredPosition of this rect and of every rect below.
  void SetAnchorMin(Vector2 value);
  void SetAnchorMax(Vector2 value);
  void SetPivot(Vector2 value);
  void SetSizeDelta(Vector2 value);

  // The pivot's position relative to the anchor reference point (the anchors' span at the pivot).
  [[nodiscard]] Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 value);
  // Sets the size along one axis whatever the anchors (sizeDelta absorbs the anchors' span).
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in its own local space: its pivot at the origin.
  [[nodiscard]] Rect rect() const;
  // The rectangle in world (canvas) units: the bounding box of its four corners.
  [[nodiscard]] Rect WorldRect() const;
  [[nodiscard]] bool ContainsWorldPoint(Vector2 point) const { return WorldRect().Contains(point); }

  void CopyLayoutFrom(const Transform& source) override;

 protected:
  void OnBeforeParentChange() override;
  void OnAfterParentChange(bool worldPositionStays) override;

 private:
  // The parent's rect in the parent's local space, or an empty rect at the origin without one.
  [[nodiscard]] Rect ParentRect() const;
  [[nodiscard]] Vector2 AnchorReference() const;
  // Runs a change of this rect's layout, keeping the anchoredPositions below it.
  void ChangeLayout(const std::function<void()>& change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.f, 100.f};
  Vector2 keptAnchoredPosition_;
};

}  // namespace sixths
