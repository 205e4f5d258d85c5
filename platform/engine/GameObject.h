// A scene object: a name, an active flag, its Transform (always its first component) and its other
// components. Objects are made with GameObject::Create (scene objects) or CreateTemplate (templates:
// held outside the scene, never woken or updated, found by FindObjectsOfTypeAll and copied with
// Instantiate). The world owns every object; code elsewhere holds Ref<GameObject>.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/SmallObjectPool.h"

namespace sixths {

class Behaviour;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  // A new active scene object at the world origin (or at its parent's origin, under `parent`).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // A new template: an object outside the scene that is never woken or updated.
  static GameObject* CreateTemplate(std::string name);

  [[nodiscard]] const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  // Active itself and every parent active; always false for templates.
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs Awake/OnEnable or OnDisable down the tree for every object whose activeInHierarchy changes.
  void SetActive(bool value);
  [[nodiscard]] bool isTemplate() const { return template_; }
  [[nodiscard]] bool IsBeingDestroyed() const { return destroying_; }

  [[nodiscard]] Transform* transform() const { return transform_; }

  // Makes a T (constructed from args) and attaches it; on an active object its Awake and OnEnable
  // run before this returns. Refused (nullptr, error line) on an object being destroyed.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);

  // The first component of type T or derived from T, in the order they were added.
  template <typename T>
  [[nodiscard]] T* GetComponent() const;
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth-first; inactive ones only with includeInactive.
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // fn(T*) for each T that GetComponentsInChildren would list, in its order, without building the
  // list; fn must not change the tree it walks.
  template <typename T, typename Fn>
  void ForEachComponentInChildren(Fn&& fn, bool includeInactive = false) const;
  // This object first, then its parents.
  template <typename T>
  [[nodiscard]] T* GetComponentInParent() const;
  // Every object has one: its storage comes from the small-object pool like the object itself.
  using ComponentList =
      std::vector<std::unique_ptr<Component>, SmallObjectPool::Allocator<std::unique_ptr<Component>>>;

  [[nodiscard]] const ComponentList& components() const { return components_; }

  // Calls the handler registered under `method` on every behaviour of this object (see
  // Behaviour::RegisterMessage). Returns false, with an error line, when none has one.
  bool SendMessage(std::string_view method, std::string_view argument = {});

  // The first active object with this name, in creation order; a name with '/' is a path from a root
  // object down through children. nullptr when none.
  [[nodiscard]] static GameObject* Find(std::string_view name);

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name);
  // Attaches a made component; returns it, or nullptr when refused.
  Component* Attach(std::unique_ptr<Component> component, Component::Cloner cloner);
  bool ReplaceTransformWith(std::unique_ptr<Transform> replacement, Component::Cloner cloner);
  // Which frame phases T's own code takes (see Component::framePhases_). A class that does not
  // override a callback names the base's protected member, reachable here as Behaviour's friend; an
  // override elsewhere in the chain has another type or is out of reach, and counts as overriding.
  template <typename T>
  static constexpr unsigned char FramePhasesOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
      return 0;
    } else {
      constexpr bool inheritsUpdate = [] {
        if constexpr (requires { &T::Update; }) {
          return std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
        } else {
          return false;
        }
      }();
      constexpr bool inheritsLateUpdate = [] {
        if constexpr (requires { &T::LateUpdate; }) {
          return std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
        } else {
          return false;
        }
      }();
      return static_cast<unsigned char>((inheritsUpdate ? 0 : 1) | (inheritsLateUpdate ? 0 : 2));
    }
  }
  void ReportAddToDestroyed() const;
  // The tree walk of the templates below, without needing Transform's definition here.
  [[nodiscard]] int ChildCount() const;
  [[nodiscard]] GameObject* ChildObject(int index) const;
  [[nodiscard]] GameObject* ParentObject() const;

  std::string name_;
  Transform* transform_ = nullptr;
  ComponentList components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool template_ = false;
  bool destroying_ = false;
  bool dontDestroyOnLoad_ = false;
  // Made during a scene assembly or a copy: its wake-up waits until the whole set exists.
  bool wakeDeferred_ = false;
  std::size_t worldIndex_ = 0;
};

}  // namespace sixths

namespace sixths {

// Every object, scene and template, in creation order; null entries are destroyed ones (World).
[[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& AllObjects();

namespace detail {
template <typename T>
std::unique_ptr<Component> CloneComponent(const Component& original) {
  return std::make_unique<T>(static_cast<const T&>(original));
}

// dynamic_cast<T*>(component), remembered per concrete component type: every object of one type
// gives the same answer and the same pointer adjustment, and the component lookups ask it for
// every component they pass (a type walk with name comparisons each time otherwise).
template <typename T>
T* ComponentAs(Component* component) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return component;
  } else {
    struct Seen {
      const std::type_info* type;
      std::ptrdiff_t offset;
    };
    constexpr std::ptrdiff_t NOT_A_T = std::numeric_limits<std::ptrdiff_t>::min();
    thread_local std::vector<Seen> seen;
    const std::type_info* type = &typeid(*component);
    char* base = reinterpret_cast<char*>(component);
    for (const Seen& entry : seen) {
      if (entry.type != type) continue;
      return entry.offset == NOT_A_T ? nullptr : static_cast<T*>(static_cast<void*>(base + entry.offset));
    }
    T* found = dynamic_cast<T*>(component);
    const auto* bytes = static_cast<const char*>(static_cast<const void*>(found));
    seen.push_back({type, found != nullptr ? bytes - base : NOT_A_T});
    return found;
  }
}
}  // namespace detail

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  if (destroying_) {
    ReportAddToDestroyed();
    return nullptr;
  }
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  static_cast<Component*>(raw)->framePhases_ = FramePhasesOf<T>();
  if constexpr (std::is_base_of_v<Transform, T>) {
    return ReplaceTransformWith(std::move(component), &detail::CloneComponent<T>) ? raw : nullptr;
  } else {
    Component::Cloner cloner = nullptr;
    if constexpr (std::is_copy_constructible_v<T>) cloner = &detail::CloneComponent<T>;
    return Attach(std::move(component), cloner) ? raw : nullptr;
  }
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& component : components_) {
    if (auto* found = detail::ComponentAs<T>(component.get())) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> found;
  for (const auto& component : components_) {
    if (auto* match = detail::ComponentAs<T>(component.get())) found.push_back(match);
  }
  return found;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* found = GetComponent<T>()) return found;
  for (int i = 0; i < ChildCount(); ++i) {
    GameObject* child = ChildObject(i);
    if (!includeInactive && !child->activeInHierarchy_) continue;
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <typename T, typename Fn>
void GameObject::ForEachComponentInChildren(Fn&& fn, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& component : components_) {
    if (auto* match = detail::ComponentAs<T>(component.get())) fn(match);
  }
  for (int i = 0; i < ChildCount(); ++i) ChildObject(i)->template ForEachComponentInChildren<T>(fn, includeInactive);
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  ForEachComponentInChildren<T>([&found](T* match) { found.push_back(match); }, includeInactive);
  return found;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* at = this; at != nullptr; at = at->ParentObject()) {
    if (T* found = at->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <typename T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}

template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

template <typename T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

template <typename T>
T* Object::Instantiate(const T& original, Transform* parent) {
  static_assert(std::is_base_of_v<Component, T>, "Instantiate<T> copies the object carrying a component");
  const GameObject* source = original.gameObject();
  if (source == nullptr) return nullptr;
  GameObject* copy = Instantiate(*source, parent);
  if (copy == nullptr) return nullptr;
  const auto& from = source->components();
  const auto& to = copy->components();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    if (from[i].get() == &original) return static_cast<T*>(to[i].get());
  }
  return nullptr;
}

template <typename T>
T* Object::FindObjectOfType(bool includeInactive) {
  for (const auto& object : AllObjects()) {
    if (!object || object->isTemplate() || object->IsBeingDestroyed()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    if (T* found = object->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> found;
  for (const auto& object : AllObjects()) {
    if (!object || object->isTemplate() || object->IsBeingDestroyed()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    for (T* match : object->GetComponents<T>()) found.push_back(match);
  }
  return found;
}

template <typename T>
std::vector<T*> Object::FindObjectsOfTypeAll() {
  std::vector<T*> found;
  for (const auto& object : AllObjects()) {
    if (!object || object->IsBeingDestroyed()) continue;
    for (T* match : object->GetComponents<T>()) found.push_back(match);
  }
  return found;
}

}  // namespace sixths
