// The registry of exposed types, so that code can reach a type by its class name: look a type up by
// its simple name (namespaces ignored, the first in look-up order wins) or full name, test is-a, find live
// objects of it, and add it as a component. Each exposed type joins once, usually from its own .cpp:
//
//   static const TypeRegistration<AdNetworksManager, SingletonMono<AdNetworksManager>> registration{
//       "AdNetworksManager", "AllInOne"};
//
// Look-up order does not depend on the order in which the linker placed the files (which decides
// the order of static initialisation): types are listed by layer (platform, kit, game, app, then
// anything else such as tests), then by source file path, then by line of their registration.
//
// Member tables (fields, properties, methods by name) live beside the registry in TypeMembers, which
// also covers plain types that never join the registry.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace sixths {

class Component;
class GameObject;
class Object;

struct TypeInfo {
  std::string name;       // simple name, e.g. "AdNetworksManager"
  std::string nameSpace;  // "" when the type has none
  std::string fullName;   // nameSpace + "." + name, or name
  std::type_index type;
  // The registered base type, or nullptr (unregistered base or none).
  const TypeInfo* base() const;
  // True when obj is of this type or derived from it (interfaces included).
  bool (*isInstance)(const Object& obj) = nullptr;
  // Makes one on `object` (nullptr for abstract types and non-components).
  Component* (*addTo)(GameObject& object) = nullptr;

  std::type_index baseType;
  bool hasBase = false;

  // Where it was registered, which fixes its place in look-up order.
  std::string file;
  int line = 0;
};

class TypeRegistry {
 public:
  template <typename T, typename Base = void>
  static const TypeInfo& Register(std::string_view name, std::string_view nameSpace = {},
                                  const char* file = __builtin_FILE(), int line = __builtin_LINE());

  // By simple name (exact, case-sensitive; the first in look-up order of equal names), or nullptr.
  [[nodiscard]] static const TypeInfo* Find(std::string_view simpleName);
  // By "Namespace.Name" (or plain name for types without a namespace), or nullptr.
  [[nodiscard]] static const TypeInfo* FindFull(std::string_view fullName);
  [[nodiscard]] static const TypeInfo* Of(std::type_index type);
  template <typename T>
  [[nodiscard]] static const TypeInfo* Of() {
    return Of(std::type_index(typeid(T)));
  }
  // The registered type of obj's dynamic type, or nullptr when that type was not registered.
  [[nodiscard]] static const TypeInfo* OfObject(const Object& obj);
  // True when `type` is `ancestor` or has it up its chain of registered bases.
  [[nodiscard]] static bool IsA(const TypeInfo& type, const TypeInfo& ancestor);
  [[nodiscard]] static bool IsInstance(const Object& obj, const TypeInfo& type) { return type.isInstance(obj); }
  // Adds a component of `type` to `object`; nullptr (with an error line) when the type cannot be made.
  static Component* AddComponent(GameObject& object, const TypeInfo& type);
  // Live scene objects' components of `type`: the first on an active object, or all of them.
  [[nodiscard]] static Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false);
  [[nodiscard]] static std::vector<Component*> FindObjectsOfType(const TypeInfo& type, bool includeInactive = false);
  // Every registered type, in look-up order.
  [[nodiscard]] static const std::vector<const TypeInfo*>& All();

  // The readable (demangled, namespace-free) C++ name of obj's dynamic type, for messages.
  [[nodiscard]] static std::string NameOf(const Object& obj);
  // The same for a static type: the registered simple name, else the C++ name without namespaces.
  [[nodiscard]] static std::string NameOfType(const std::type_info& type);
  [[nodiscard]] static std::string Demangle(const char* mangled);

 private:
  static const TypeInfo& Add(TypeInfo info);
};

template <typename T, typename Base = void>
struct TypeRegistration {
  TypeRegistration(std::string_view name, std::string_view nameSpace = {}, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
    TypeRegistry::Register<T, Base>(name, nameSpace, file, line);
  }
};

}  // namespace sixths

#include "platform/engine/GameObject.h"

namespace sixths {

template <typename T, typename Base>
const TypeInfo& TypeRegistry::Register(std::string_view name, std::string_view nameSpace, const char* file, int line) {
  TypeInfo info{std::string(name),
                std::string(nameSpace),
                nameSpace.empty() ? std::string(name) : std::string(nameSpace) + "." + std::string(name),
                std::type_index(typeid(T)),
                nullptr,
                nullptr,
                std::type_index(typeid(void)),
                false,
                file != nullptr ? std::string(file) : std::string(),
                line};
  info.isInstance = [](const Object& obj) {
    if constexpr (std::is_polymorphic_v<T>) {
      return dynamic_cast<const T*>(&obj) != nullptr;
    } else {
      return false;
    }
  };
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.addTo = [](GameObject& object) -> Component* { return object.AddComponent<T>(); };
  }
  if constexpr (!std::is_void_v<Base>) {
    info.baseType = std::type_index(typeid(Base));
    info.hasBase = true;
  }
  return Add(std::move(info));
}

}  // namespace sixths
