// The table from ObjectId to live object that every handle resolves through. The world registers
// each GameObject and Component here when it is made and unregisters it when it is destroyed;
// Ref<T> and the event, routine and tween machinery look objects up here at each use. Main thread
// only (MainThread.h): nothing here locks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MainThread.h"
#include "platform/engine/ObjectId.h"

namespace sixths {

class Object;

class ObjectTable {
 public:
  // Gives obj a fresh id. The object is reachable through it until Unregister.
  [[nodiscard]] static ObjectId Register(Object* obj);
  // Takes a slot without an object yet (cloning needs the ids before the copies exist); Bind fills it.
  [[nodiscard]] static ObjectId Reserve();
  static void Bind(ObjectId id, Object* obj);
  // Ends the id: it resolves to nothing from now on, and the slot is reused under a new generation.
  static void Unregister(ObjectId id);

  // The live object with this id, or nullptr when the id is null, stale or was never issued.
  [[nodiscard]] static Object* Resolve(ObjectId id) {
    SIXTHS_ASSERT_MAIN_THREAD();
    const auto& slots = Slots();
    if (id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  [[nodiscard]] static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }
  // Number of live (or reserved) ids, for tests that check nothing leaks.
  [[nodiscard]] static std::size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    bool used = false;
  };
  static std::vector<Slot>& Slots() { return slots_; }
  static inline std::vector<Slot> slots_;
  static inline std::vector<std::uint32_t> free_;
  static inline std::size_t live_ = 0;
};

}  // namespace sixths
