/*
 * Keeps one record for each registered C++ type and answers look-ups by name, by type index or by
 * an object's dynamic type. Add takes ownership of a record, puts a pointer to it in a list sorted
 * by layer, file and line, and indexes it by type. Name look-ups walk the sorted list, so equal
 * names resolve alike whatever order the static initialisers ran in. The component searches walk
 * the World's objects and test components through the record's isInstance function.
 */
#include "platform/engine/TypeRegistry.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <memory>
#include <unordered_map>

#include "platform/engine/Debug.h"
#include "platform/engine/World.h"

namespace sixths {

namespace {

// `owned` holds the records behind unique_ptr, so their addresses stay fixed as it grows; the
// other two containers and the references Add returns point at them.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> owned;
  std::vector<const TypeInfo*> ordered;
  std::unordered_map<std::type_index, const TypeInfo*> byType;
};

// Built on first use, so a registration that runs during static initialisation of another file
// finds it ready.
Registry& R() {
  static Registry registry;
  return registry;
}

}  // namespace

// Looked up on each call, not stored, so a base may register after the types derived from it.
const TypeInfo* TypeInfo::base() const { return hasBase ? TypeRegistry::Of(baseType) : nullptr; }

namespace {

// Source paths are relative to the project (the build maps the source directory away); a path
// outside the layers (tests, or an absolute one) comes after them.
int LayerRank(std::string_view file) {
  static constexpr std::string_view LAYERS[] = {"platform/", "kit/", "game/", "app/"};
  for (std::size_t i = 0; i < std::size(LAYERS); ++i) {
    // substr clips to the path's length, so a short path simply compares unequal. "game/a.cpp"
    // gives 2, "tests/a.cpp" gives 4.
    if (file.substr(0, LAYERS[i].size()) == LAYERS[i]) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(LAYERS));
}

bool ComesBefore(const TypeInfo& a, const TypeInfo& b) {
  const int rankA = LayerRank(a.file);
  const int rankB = LayerRank(b.file);
  if (rankA != rankB) return rankA < rankB;
  if (a.file != b.file) return a.file < b.file;
  return a.line < b.line;
}

}  // namespace

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
  Registry& r = R();
  // A type registered again gets its first record back; the new name, file and line are dropped.
  if (auto found = r.byType.find(info.type); found != r.byType.end()) return *found->second;
  r.owned.push_back(std::make_unique<TypeInfo>(std::move(info)));
  const TypeInfo* added = r.owned.back().get();
  // Equal keys (one line registering twice) keep their registration order.
  r.ordered.insert(std::upper_bound(r.ordered.begin(), r.ordered.end(), added,
                                    [](const TypeInfo* a, const TypeInfo* b) { return ComesBefore(*a, *b); }),
                   added);
  r.byType.emplace(added->type, added);
  return *added;
}

const TypeInfo* TypeRegistry::Find(std::string_view simpleName) {
  for (const TypeInfo* info : R().ordered) {
    if (info->name == simpleName) return info;
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::FindFull(std::string_view fullName) {
  for (const TypeInfo* info : R().ordered) {
    if (info->fullName == fullName) return info;
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Of(std::type_index type) {
  auto found = R().byType.find(type);
  return found == R().byType.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::OfObject(const Object& obj) { return Of(std::type_index(typeid(obj))); }

bool TypeRegistry::IsA(const TypeInfo& type, const TypeInfo& ancestor) {
  // Comparing addresses is enough because a type has one record. An unregistered base ends the
  // chain.
  for (const TypeInfo* at = &type; at != nullptr; at = at->base()) {
    if (at == &ancestor) return true;
  }
  return false;
}

Component* TypeRegistry::AddComponent(GameObject& object, const TypeInfo& type) {
  if (type.addTo == nullptr) {
    Debug::LogError(fmt::format("AddComponent: the type {} cannot be added (abstract or not a component)", type.fullName));
    return nullptr;
  }
  return type.addTo(object);
}

Component* TypeRegistry::FindObjectOfType(const TypeInfo& type, bool includeInactive) {
  for (const auto& object : World::Objects()) {
    // The World's list holds null entries for destroyed objects until it is compacted.
    if (!object || object->isTemplate() || object->IsBeingDestroyed()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      if (type.isInstance(*component)) return component.get();
    }
  }
  return nullptr;
}

std::vector<Component*> TypeRegistry::FindObjectsOfType(const TypeInfo& type, bool includeInactive) {
  std::vector<Component*> found;
  for (const auto& object : World::Objects()) {
    if (!object || object->isTemplate() || object->IsBeingDestroyed()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      if (type.isInstance(*component)) found.push_back(component.get());
    }
  }
  return found;
}

const std::vector<const TypeInfo*>& TypeRegistry::All() { return R().ordered; }

std::string TypeRegistry::Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::string TypeRegistry::NameOf(const Object& obj) { return NameOfType(typeid(obj)); }

std::string TypeRegistry::NameOfType(const std::type_info& type) {
  if (const TypeInfo* info = Of(std::type_index(type))) return info->name;
  std::string name = Demangle(type.name());
  // Drop namespaces for messages, but keep template arguments whole.
  const auto angle = name.find('<');
  // Searches backwards from the '<', so "a::B<c::D>" becomes "B<c::D>". Without a '<' the search
  // covers the whole name.
  const auto colons = name.rfind("::", angle);
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace sixths
