// The base of everything the world owns: GameObjects and their Components. It carries the object's
// id and the engine's static entry points that the components call by their usual names (Destroy,
// Instantiate, DontDestroyOnLoad, FindObjectOfType); the templates are defined in GameObject.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/engine/ObjectId.h"
#include "platform/engine/SmallObjectPool.h"

namespace sixths {

class GameObject;
class Transform;

class Object {
 public:
  virtual ~Object() = default;
  Object& operator=(const Object&) = delete;

  // Objects and components come and go by the thousand each second: they live in the small-object
  // pool. The virtual destructor hands the sized delete the concrete object's size.
  static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
  static void operator delete(void* ptr, std::size_t size) noexcept {
    SmallObjectPool::Deallocate(ptr, size);
  }
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* ptr, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(ptr, size, align);
  }

  // The id handles resolve through; null until the world registers the object.
  [[nodiscard]] ObjectId GetInstanceID() const { return id_; }

  // Queues obj (a GameObject with its children, or one component) for destruction at the end of the
  // frame, or once `delay` seconds of game time have passed. A null or already queued object is
  // ignored; a Transform cannot be destroyed on its own (destroy its GameObject).
  static void Destroy(Object* obj, float delay = 0.f);
  // Destroys at once, with OnDisable/OnDestroy. Never call it on an object whose callback is running.
  static void DestroyImmediate(Object* obj);
  // Keeps obj's root object (and everything under it) alive through scene loads.
  static void DontDestroyOnLoad(Object* obj);

  // Copies an object tree with its components. Refs among the copied objects point into the copy.
  // Without a parent the copy is a root at the original's world position; with one it keeps the
  // original's local placement under that parent. Returns nullptr (with an error line) when a
  // component of the tree cannot be copied.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  // The same for the object carrying `original`; returns the copy's matching component.
  template <typename T>
  static T* Instantiate(const T& original, Transform* parent = nullptr);

  // The first component of type T (or derived) on an object active in the hierarchy, in creation
  // order; with includeInactive, inactive scene objects count too. Templates never count.
  template <typename T>
  [[nodiscard]] static T* FindObjectOfType(bool includeInactive = false);
  template <typename T>
  [[nodiscard]] static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // Every T in the world: active, inactive and on templates, in creation order.
  template <typename T>
  [[nodiscard]] static std::vector<T*> FindObjectsOfTypeAll();

 protected:
  // The engine's own families, told apart on the hot paths without a dynamic_cast.
  enum class Kind : std::uint8_t { Other, GameObject, Transform, Behaviour };

  Object() = default;
  // A copy is a new object: it receives its own id when the world registers it.
  Object(const Object& other) : kind_(other.kind_) {}
  void SetKind(Kind kind) { kind_ = kind; }

 private:
  friend class World;
  ObjectId id_;
  Kind kind_ = Kind::Other;
};

}  // namespace sixths
