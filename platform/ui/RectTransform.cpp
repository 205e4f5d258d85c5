/*
 * Derives a widget's rectangle from its parent's, asking up the chain of RectTransforms on each
 * call instead of caching. What is stored is the local position; the anchored position is worked
 * out from it and the anchor reference whenever it is read. A layout change therefore moves the
 * reference under every rect below, and ChangeLayout records the offsets first and applies them
 * again afterwards. The two parent change hooks do the same for a move to another parent.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {

const TypeRegistration<RectTransform, Transform> registration{"RectTransform"};

Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// Lists parents before their children. It stops at a plain Transform, because rects below one see
// an empty parent rect and do not depend on this layout.
void CollectRects(RectTransform& rect, std::vector<std::pair<RectTransform*, Vector2>>& out) {
  for (int i = 0; i < rect.childCount(); ++i) {
    if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i))) {
      out.emplace_back(child, child->anchoredPosition());
      CollectRects(*child, out);
    }
  }
}

}  // namespace

Rect RectTransform::ParentRect() const {
  const auto* parentRect = dynamic_cast<const RectTransform*>(parent());
  return parentRect ? parentRect->rect() : Rect{};
}

// For example, anchors 0 and 1 in a 300 wide parent with a sizeDelta of -20 give a width of 280,
// and a pivot of 0.5 puts the left edge at -140.
Rect RectTransform::rect() const {
  const Rect parentRect = ParentRect();
  const Vector2 span = Vector2::Scale(anchorMax_ - anchorMin_, parentRect.size());
  const Vector2 size = span + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// A parent 200 wide with a central pivot runs from -100 to 100. With both anchors at 0 the
// reference is -100, so an anchored position of 30 means a local x of -70.
Vector2 RectTransform::AnchorReference() const {
  const Rect parentRect = ParentRect();
  const Vector2 anchorAtPivot = Lerp(anchorMin_, anchorMax_, pivot_);
  return parentRect.position() + Vector2::Scale(anchorAtPivot, parentRect.size());
}

Vector2 RectTransform::anchoredPosition() const { return localPosition().xy() - AnchorReference(); }

void RectTransform::SetAnchoredPosition(Vector2 value) {
  const Vector2 at = AnchorReference() + value;
  SetLocalPosition({at.x, at.y, localPosition().z});
}

void RectTransform::ChangeLayout(const std::function<void()>& change) {
  // The offsets must be read before the change runs, as they are computed from the current
  // anchors, pivots and sizes.
  std::vector<std::pair<RectTransform*, Vector2>> kept{{this, anchoredPosition()}};
  CollectRects(*this, kept);
  change();
  // Parents first: each child's anchor reference depends on its parent's new rect.
  for (auto& [rectTransform, position] : kept) rectTransform->SetAnchoredPosition(position);
}

void RectTransform::SetAnchorMin(Vector2 value) {
  ChangeLayout([&] { anchorMin_ = value; });
}

void RectTransform::SetAnchorMax(Vector2 value) {
  ChangeLayout([&] { anchorMax_ = value; });
}

void RectTransform::SetPivot(Vector2 value) {
  ChangeLayout([&] { pivot_ = value; });
}

void RectTransform::SetSizeDelta(Vector2 value) {
  ChangeLayout([&] { sizeDelta_ = value; });
}

// With a span of 300, asking for 120 stores a sizeDelta of -180. An axis other than 0 counts as
// vertical.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect parentRect = ParentRect();
  const Vector2 span = Vector2::Scale(anchorMax_ - anchorMin_, parentRect.size());
  Vector2 delta = sizeDelta_;
  if (axis == 0) {
    delta.x = size - span.x;
  } else {
    delta.y = size - span.y;
  }
  SetSizeDelta(delta);
}

Rect RectTransform::WorldRect() const {
  const Rect local = rect();
  const Vector3 corners[] = {TransformPoint({local.xMin(), local.yMin(), 0.f}),
                             TransformPoint({local.xMax(), local.yMin(), 0.f}),
                             TransformPoint({local.xMin(), local.yMax(), 0.f}),
                             TransformPoint({local.xMax(), local.yMax(), 0.f})};
  // Taking the extremes of all four corners keeps the width and height from going negative when a
  // scale mirrors the rect; a rotated rect gets a box larger than itself.
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vector3& corner : corners) {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minY = std::min(minY, corner.y);
    maxY = std::max(maxY, corner.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Takes over the anchored position alone, and does nothing when the source is a plain Transform.
void RectTransform::CopyLayoutFrom(const Transform& source) {
  if (const auto* rectSource = dynamic_cast<const RectTransform*>(&source)) {
    SetAnchoredPosition(rectSource->anchoredPosition());
  }
}

// Has to run while the old parent is still in place, since the offset is measured against that
// parent's rect.
void RectTransform::OnBeforeParentChange() { keptAnchoredPosition_ = anchoredPosition(); }

void RectTransform::OnAfterParentChange(bool worldPositionStays) {
  if (!worldPositionStays) SetAnchoredPosition(keptAnchoredPosition_);
}

}  // namespace sixths
