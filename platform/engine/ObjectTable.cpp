/*
 * Issues and ends object ids, taking slots from a free list and growing the table only when that
 * list is empty. Register is Reserve followed by Bind; between the two an id counts as live but
 * resolves to nullptr.
 */
#include "platform/engine/ObjectTable.h"

#include <cassert>

namespace sixths {

ObjectId ObjectTable::Register(Object* obj) {
  SIXTHS_ASSERT_MAIN_THREAD();
  ObjectId id = Reserve();
  Bind(id, obj);
  return id;
}

ObjectId ObjectTable::Reserve() {
  SIXTHS_ASSERT_MAIN_THREAD();
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  // Taken only after push_back, which may move the slots.
  Slot& slot = slots_[index];
  slot.used = true;
  slot.object = nullptr;
  ++live_;
  return {index, slot.generation};
}

void ObjectTable::Bind(ObjectId id, Object* obj) {
  SIXTHS_ASSERT_MAIN_THREAD();
  assert(id.index < slots_.size() && slots_[id.index].generation == id.generation && "binding a stale id");
  slots_[id.index].object = obj;
}

// Ending {3, 1} leaves slot 3 at generation 2, so a repeated call does nothing and the next
// Reserve returns {3, 2}.
void ObjectTable::Unregister(ObjectId id) {
  SIXTHS_ASSERT_MAIN_THREAD();
  if (id.IsNull() || id.index >= slots_.size()) return;
  Slot& slot = slots_[id.index];
  if (slot.generation != id.generation || !slot.used) return;
  slot.object = nullptr;
  slot.used = false;
  // Generation 0 is the null id's; skip it when the counter wraps.
  if (++slot.generation == 0) slot.generation = 1;
  free_.push_back(id.index);
  --live_;
}

std::size_t ObjectTable::LiveCount() { return live_; }

}  // namespace sixths
