#include "platform/engine/TypeMembers.h"

#include <mutex>
#include <unordered_map>

namespace sixths {

namespace {

// Tables are filled at start-up and read afterwards; the lock keeps a late registration safe.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::unique_ptr<TypeMembers>> tables;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

TypeMembers& TypeMembers::Restart(std::type_index type, std::string className) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  auto& slot = registry.tables[type];
  // Emptied in place, so that a table found earlier stays valid.
  if (!slot) slot = std::make_unique<TypeMembers>(type);
  slot->className_ = std::move(className);
  slot->bases_.clear();
  slot->members_.clear();
  slot->methods_.clear();
  return *slot;
}

const TypeMembers* TypeMembers::Find(std::type_index type) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.tables.find(type);
  return it != registry.tables.end() ? it->second.get() : nullptr;
}

}  // namespace sixths
