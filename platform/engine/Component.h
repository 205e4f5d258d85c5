// The base of every part attached to a GameObject (Transform, behaviours, widgets). A component
// belongs to exactly one object for its whole life; it is made by GameObject::AddComponent and ends
// with its object or through Object::Destroy. Copyable components can be cloned by Instantiate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace sixths {

class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override = default;

  [[nodiscard]] GameObject* gameObject() const { return gameObject_; }
  [[nodiscard]] Transform* transform() const;
  // The name of the object the component is on.
  [[nodiscard]] const std::string& name() const;

  template <typename T>
  [[nodiscard]] T* GetComponent() const;
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  [[nodiscard]] T* GetComponentInParent() const;

  // False for a component type without a copy constructor: Instantiate refuses trees holding one.
  [[nodiscard]] bool IsCloneable() const { return cloner_ != nullptr; }
  // True from the moment its destruction begins (its OnDisable/OnDestroy are running or done).
  [[nodiscard]] bool IsBeingDestroyed() const { return destroying_; }

 protected:
  Component() = default;
  // A copy carries the component's settings only; the world attaches it to a new object.
  Component(const Component& other) : Object(other) {}

 private:
  friend class World;
  friend class GameObject;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* gameObject_ = nullptr;
  Cloner cloner_ = nullptr;
  bool destroying_ = false;
  // Bit 0: the class overrides Update, bit 1: LateUpdate (behaviours only; set from the type).
  unsigned char framePhases_ = 0;
};

}  // namespace sixths

#include "platform/engine/GameObject.h"
