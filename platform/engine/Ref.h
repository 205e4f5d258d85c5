// Ref<T> is how code outside an object's owner holds on to it: an id that is resolved at each use and
// reads as empty once the object is destroyed, so no raw pointer has to survive a frame. Works for
// GameObjects, components and interfaces that components implement. Main thread only, like everything
// it resolves: another thread hands work over as platform/engine/MainThread.h describes.
#pragma once

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/ObjectTable.h"

namespace sixths {

namespace detail {
// While Instantiate copies components, Refs that point into the copied tree are redirected to the
// copies, whether the copy constructor copies, converts or assigns them; these pairs (original id, copy id), sorted by original id, are set only during that copy.
using CloneRemap = std::vector<std::pair<ObjectId, ObjectId>>;
inline thread_local const CloneRemap* cloneRemap = nullptr;

inline ObjectId RemapForClone(ObjectId id) {
  if (cloneRemap == nullptr) return id;
  auto found = std::lower_bound(cloneRemap->begin(), cloneRemap->end(), id,
                                [](const std::pair<ObjectId, ObjectId>& entry, ObjectId key) { return entry.first < key; });
  return found != cloneRemap->end() && found->first == id ? found->second : id;
}

template <typename T>
ObjectId IdOf(const T* ptr) {
  if (ptr == nullptr) return {};
  if constexpr (std::is_base_of_v<Object, T>) {
    return ptr->GetInstanceID();
  } else {
    const auto* obj = dynamic_cast<const Object*>(ptr);
    return obj ? obj->GetInstanceID() : ObjectId{};
  }
}
}  // namespace detail

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: reads like a pointer
  Ref(T* ptr) : id_(detail::IdOf(ptr)) {}  // NOLINT: a handle is made from the object it names
  Ref(const Ref& other) : id_(detail::RemapForClone(other.id_)) {}
  // The same object under a base type: its id carries over (an object's id names it whatever the type).
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : id_(detail::RemapForClone(other.id())) {}  // NOLINT
  // Assignment behaves like construction, so a hand-written copy constructor may assign its Refs.
  Ref& operator=(const Ref& other) {
    id_ = detail::RemapForClone(other.id_);
    return *this;
  }
  Ref& operator=(T* ptr) {
    id_ = detail::IdOf(ptr);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    id_ = {};
    return *this;
  }

  // The object, or nullptr once it is destroyed (or when the handle was never set).
  [[nodiscard]] T* Get() const {
    Object* obj = ObjectTable::Resolve(id_);
    if (obj == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(obj);
    } else {
      return dynamic_cast<T*>(obj);
    }
  }
  [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
  // Dereferencing an empty handle is a programmer's mistake; test it first.
  T* operator->() const {
    T* ptr = Get();
    assert(ptr != nullptr && "Ref is empty: the object was destroyed or never set; test the Ref first");
    return ptr;
  }
  T& operator*() const { return *operator->(); }

  [[nodiscard]] ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

  // Handles compare by identity; an empty handle equals nullptr.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  ObjectId id_;
};

}  // namespace sixths
