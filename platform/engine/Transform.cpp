/*
 * Stores local placements in a tree and works out world placements on demand. A change of local
 * values or parent marks the transform and its descendants stale, and the next WorldPlacement call
 * rebuilds the cached map through the parents. Positions and points go through that map, while
 * world rotation and scale are combined separately by walking up the tree.
 */
#include "platform/engine/Transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace sixths {

namespace {

constexpr float DEGREES_TO_RADIANS = std::numbers::pi_v<float> / 180.f;

using Affine = Transform::Affine;

// Scales first, then turns, then moves. (a, b) and (c, d) are where the local x and y axes land: a
// 90 degree turn with scale (2, 3) gives (0, 2) and (-3, 0).
Affine Local(Vector3 position, float cosine, float sine, Vector3 scale) {
  return {cosine * scale.x, sine * scale.x, -sine * scale.y, cosine * scale.y, position.x, position.y, scale.z, position.z};
}

// The result applies o first and m second, so a parent's map goes on the left. Depth combines on
// its own: a parent with zScale 2 and tz 1 puts a child at z 3 to z 7.
Affine Multiply(const Affine& m, const Affine& o) {
  return {m.a * o.a + m.c * o.b, m.b * o.a + m.d * o.b, m.a * o.c + m.c * o.d, m.b * o.c + m.d * o.d,
          m.a * o.tx + m.c * o.ty + m.tx, m.b * o.tx + m.d * o.ty + m.ty, m.zScale * o.zScale, m.zScale * o.tz + m.tz};
}

Vector3 Apply(const Affine& m, Vector3 p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, m.zScale * p.z + m.tz};
}

Vector3 ApplyInverse(const Affine& m, Vector3 p) {
  const float det = m.a * m.d - m.b * m.c;
  if (det == 0.f || m.zScale == 0.f) return p;  // a zero scale has no inverse: leave the point as it is
  // Translation is added last by Apply, so it comes off first here, before the 2x2 part is
  // inverted.
  const float x = p.x - m.tx;
  const float y = p.y - m.ty;
  return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, (p.z - m.tz) / m.zScale};
}

float SafeDivide(float value, float by) { return by == 0.f ? value : value / by; }

}  // namespace

void Transform::InvalidateTree() {
  worldStale_ = true;
  for (Transform* child : children_) {
    if (!child->worldStale_) child->InvalidateTree();
  }
}

const Affine& Transform::WorldPlacement() const {
  if (worldStale_) {
    float cosine;
    float sine;
    Turn(cosine, sine);
    const Affine local = Local(localPosition_, cosine, sine, localScale_);
    // Asking the parent refreshes the whole chain above as well. A fresh transform therefore never
    // sits under a stale one, which is what lets InvalidateTree stop at a child that is already
    // stale.
    world_ = parent_ != nullptr ? Multiply(parent_->WorldPlacement(), local) : local;
    worldStale_ = false;
  }
  return world_;
}

void Transform::Turn(float& cosine, float& sine) const {
  // The angle itself is the cache key. The fields start out holding the cosine and sine of 0
  // degrees, so a transform that never turns never computes them.
  if (localRotation_ != turnDegrees_) {
    const float radians = localRotation_ * DEGREES_TO_RADIANS;
    turnCosine_ = std::cos(radians);
    turnSine_ = std::sin(radians);
    turnDegrees_ = localRotation_;
  }
  cosine = turnCosine_;
  sine = turnSine_;
}

// Copies only the local values. Parent, children and cached placement keep their defaults, so the
// copy begins as a stale root without children.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

void Transform::CopyPlacementFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  Invalidate();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // Returns before any hook runs, and the sibling order stays as it is.
  if (newParent == parent_) return;
  GameObject* self = gameObject();
  // A cycle in the tree would make the parent walks in root and IsChildOf run forever.
  if (newParent != nullptr && (newParent == this || newParent->IsChildOf(this))) {
    Debug::LogError(fmt::format("SetParent: '{}' cannot be placed under itself or its own child", self->name()));
    return;
  }
  if (self->IsBeingDestroyed() || (newParent != nullptr && newParent->gameObject()->IsBeingDestroyed())) {
    Debug::LogError(fmt::format("SetParent: '{}' or its new parent is being destroyed", self->name()));
    return;
  }
  // World values must be read before the link changes, because they are derived through the old
  // parent.
  const Vector3 worldPosition = position();
  const float worldRotation = rotation();
  const Vector3 worldScale = lossyScale();
  OnBeforeParentChange();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (newParent != nullptr) newParent->children_.push_back(this);
  Invalidate();
  World::NoteTreeEdit();
  // Whether the tree belongs to a template follows its new root.
  const bool inTemplate = newParent != nullptr && newParent->gameObject()->isTemplate();
  MarkTemplate(inTemplate);
  // The setters convert the saved world values into local ones under the new parent. For an
  // unturned parent at x 3 with scale 4, a world x of 5 becomes local 0.5, and a world scale of 2
  // becomes local 0.5.
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
    SetLocalScale({SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                   SafeDivide(worldScale.z, parentScale.z)});
  }
  // Runs after the local values are final, so an override sees the new parent and the settled
  // placement.
  OnAfterParentChange(worldPositionStays);
  World::RefreshActive(*self);
}

// Overwrites the flag on the whole subtree, so detaching an object from a template clears it down
// to the leaves.
void Transform::MarkTemplate(bool inTemplate) {
  gameObject()->template_ = inTemplate;
  for (Transform* child : children_) child->MarkTemplate(inTemplate);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError(fmt::format("GetChild: index {} is out of range for '{}' with {} children", index,
                                gameObject()->name(), childCount()));
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  // A root also reports 0, the same as a first child.
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  // Removed before the index is applied, so the index counts positions among the other siblings.
  // In A, B, C, moving A to 1 gives B, A, C. SetAsLastSibling passes 3, which is clamped to 2, the
  // end of the shortened list.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + clamped, this);
  World::NoteTreeEdit();
}

void Transform::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(parent_->childCount());
}

Transform* Transform::root() const {
  const Transform* at = this;
  while (at->parent_ != nullptr) at = at->parent_;
  return const_cast<Transform*>(at);
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* at = this; at != nullptr; at = at->parent_) {
    if (at == ancestor) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->gameObject()->name() != first) continue;
    if (slash == std::string_view::npos) return child;
    // When the rest of the path is not found below this child, the search goes on to later
    // siblings of the same name. With two children 'a', of which only the second holds 'b', 'a/b'
    // is still found.
    if (Transform* below = child->Find(path.substr(slash + 1))) return below;
  }
  return nullptr;
}

// Only the parent's map is needed: a transform's own rotation and scale do not move its origin.
Vector3 Transform::position() const { return parent_ ? Apply(parent_->WorldPlacement(), localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 value) {
  SetLocalPosition(parent_ ? ApplyInverse(parent_->WorldPlacement(), value) : value);
}

// Angles are summed without wrapping: 350 under a parent at 20 reads 370.
float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void Transform::SetRotation(float degrees) { SetLocalRotation(parent_ ? degrees - parent_->rotation() : degrees); }

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Uses this transform's own map, unlike position(), so the local point (0, 0, 0) lands on
// position().
Vector3 Transform::TransformPoint(Vector3 local) const { return Apply(WorldPlacement(), local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const { return ApplyInverse(WorldPlacement(), world); }

}  // namespace sixths
