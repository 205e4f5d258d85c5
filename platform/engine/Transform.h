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
  void SetLocalPosition(Vector3 value) { localPosition_ = value; }
  [[nodiscard]] Vector3 position() const;
  void SetPosition(Vector3 value);

  // Degrees about the axis facing the player; not wrapped, so tweens may turn past 360.
  [[nodiscard]] float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  [[nodiscard]] float rotation() const;
  void SetRotation(float degrees);
  void Rotate(float degrees) { localRotation_ += degrees; }

  [[nodiscard]] Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 value) { localScale_ = value; }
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
  // Cosine and sine of the local rotation as last computed: world placements are read far more
  // often than rotations change, and most objects never turn.
  mutable float turnDegrees_ = 0.f;
  mutable float turnCosine_ = 1.f;
  mutable float turnSine_ = 0.f;

  void Turn(float& cosine, float& sine) const;
  // Sets whether this tree belongs to a template, down to the leaves.
  void MarkTemplate(bool inTemplate);
  friend struct TransformMath;
};

}  // namespace sixths
