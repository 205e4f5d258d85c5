// Reaches code by name at run time: a type by its class name, the live scene objects of that type,
// and the static fields and properties of a type. Lets kit code talk to optional components that it
// cannot reference directly. Types join through TypeRegistry; members through TypeMembers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kit/core/MemberAccessor.h"
#include "platform/engine/Result.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

class Component;

class ReflectionHelper {
 public:
  // The first registered type whose simple name is exactly `classname` (namespaces ignored), or
  // nullptr.
  [[nodiscard]] static const TypeInfo* FindClass(std::string_view classname);
  // The first component of that type on an active scene object; nullptr when the type is unknown or
  // no live object has one.
  [[nodiscard]] static Component* FindClassObject(std::string_view classname);
  // Every such component on active scene objects (possibly none); nullopt when the type is unknown.
  [[nodiscard]] static std::optional<std::vector<Component*>> FindClassObjects(std::string_view classname);

  // Public fields of t, read without an object; see ReflectionHelperExtension for the results.
  template <typename T>
  [[nodiscard]] static Result<std::optional<T>> GetStaticFieldValue(const TypeInfo& t, std::string_view prop) {
    return MemberAccessor::As<T>(MemberAccessor::Read(MemberAccessor::Operation::GetStaticField, t.type, nullptr, prop),
                                 prop);
  }
  // Public properties of t, read without an object.
  template <typename T>
  [[nodiscard]] static Result<std::optional<T>> GetStaticPropValue(const TypeInfo& t, std::string_view prop) {
    return MemberAccessor::As<T>(
        MemberAccessor::Read(MemberAccessor::Operation::GetStaticProperty, t.type, nullptr, prop), prop);
  }
};

}  // namespace sixths
