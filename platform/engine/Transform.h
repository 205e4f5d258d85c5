// The placement of a GameObject and its place in the object tree: parent, ordered children, local
// position, rotation and scale, and the world values derived from them. The game is flat: rotation
// is one angle in degrees about the axis facing the player, and z is a depth kept through parenting.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SmallObjectPool.h"
#include "platform/engine/Vector3.h"

namespace sixths {

class Transform : public Component {
 public:
  // A flat affine map (rotation and scale in x/y, then translation) with an independent map of the
  // depth z: a transform's world placement.
  struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    float zScale = 1.f, tz = 0.f;
  };

  Transform() { SetKind(Kind::Transform); }
  Transform(const Transform& other);

  // Parent and children. SetParent(nullptr) makes the object a root. With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local values are. Parenting an object
  // under itself or its own descendant is refused with an error line.
  [[nodiscard]] Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  // Child i in sibling order; nullptr (with an error line) when i is out of range.
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  [[nodiscard]] Transform* root() const;
  [[nodiscard]] bool IsChildOf(const Transform* ancestor) const;
  // A direct child by name, or a path of names separated by '/'; nullptr when absent.
  [[nodiscard]] Transform* Find(std::string_view path) const;

  [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 value) {
    localPosition_ = value;
    Invalidate();
  }
  [[nodiscard]] Vector3 position() const;
  void SetPosition(Vector3 value);

  // Degrees about the axis facing the player; not wrapped, so tweens may turn past 360.
  [[nodiscard]] float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Invalidate();
  }
  [[nodiscard]] float rotation() const;
  void SetRotation(float degrees);
  void Rotate(float degrees) {
    localRotation_ += degrees;
    Invalidate();
  }

  [[nodiscard]] Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 value) {
    localScale_ = value;
    Invalidate();
  }
  // The world scale: the product of the scales up the tree (rotation is not folded in).
  [[nodiscard]] Vector3 lossyScale() const;

  // Local point of this transform to world space, and back.
  [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
  [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;

  // Copies placement values from another transform (used when a RectTransform takes the place of a
  // plain one).
  void CopyPlacementFrom(const Transform& other);
  // Called by Instantiate on each copy, parents first, once the copied tree hangs under its new
  // parent: layout subtypes (RectTransform) take over the source's layout position.
  virtual void CopyLayoutFrom(const Transform& /*source*/) {}

 protected:
  // Around a change of parent: layout subtypes keep their layout position when the local placement
  // is kept (worldPositionStays false).
  virtual void OnBeforeParentChange() {}
  virtual void OnAfterParentChange(bool /*worldPositionStays*/) {}

 private:
  friend class World;
  Transform* parent_ = nullptr;
  // Pooled like the transform itself: most objects have a child or two.
  std::vector<Transform*, SmallObjectPool::Allocator<Transform*>> children_;
  Vector3 localPosition_;
  float localRotation_ = 0.f;
  Vector3 localScale_ = Vector3::one();
  // The world placement as last worked out, read far more often than placements change. Stale once
  // the local values of this transform or of an ancestor changed, or the parent did; a stale
  // transform's descendants are all stale too, so marking stops at the first stale one.
  mutable Affine world_;
  mutable bool worldStale_ = true;
  // Cosine and sine of the local rotation as last computed: most objects never turn.
  mutable float turnDegrees_ = 0.f;
  mutable float turnCosine_ = 1.f;
  mutable float turnSine_ = 0.f;

  void Invalidate() {
    if (!worldStale_) InvalidateTree();
  }
  // Marks this transform stale, and every descendant that is not already.
  void InvalidateTree();
  [[nodiscard]] const Affine& WorldPlacement() const;
  void Turn(float& cosine, float& sine) const;
  // Sets whether this tree belongs to a template, down to the leaves.
  void MarkTemplate(bool inTemplate);
};

}  // namespace sixths
