// Reads and writes fields and properties of an object, or of its type, by the member's name, with
// the value checked against the type the caller asks for. Lets kit code reach optional components
// it cannot name at compile time; the members must be exposed through TypeMembers.
//
// Every read returns Result<std::optional<T>>: the value, none (a null pointer or empty optional
// member), or an error for a name that matches no member the operation counts, an instance member
// read without an object, or a value that is not a T. Which members count is MemberAccessor's table.
#pragma once

#include <any>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "kit/core/MemberAccessor.h"
#include "platform/engine/MethodInfo.h"
#include "platform/engine/Result.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

class ReflectionHelperExtension {
 public:
  using Op = MemberAccessor::Operation;

  // Instance fields of o's run-time type, public or not.
  template <typename T, typename O>
  [[nodiscard]] static Result<std::optional<T>> GetFieldValue(const O& o, std::string_view name) {
    return MemberAccessor::As<T>(MemberAccessor::Read(Op::GetField, typeid(o), Address(o), name), name);
  }
  // Public properties of o's run-time type.
  template <typename T, typename O>
  [[nodiscard]] static Result<std::optional<T>> GetPropertyValue(const O& o, std::string_view name) {
    return MemberAccessor::As<T>(MemberAccessor::Read(Op::GetProperty, typeid(o), Address(o), name), name);
  }
  // Public fields of o's run-time type, read without an object.
  template <typename T, typename O>
  [[nodiscard]] static Result<std::optional<T>> GetStaticFieldValue(const O& o, std::string_view name) {
    return MemberAccessor::As<T>(MemberAccessor::Read(Op::GetStaticField, typeid(o), nullptr, name), name);
  }
  // Public properties of o's run-time type, read without an object.
  template <typename T, typename O>
  [[nodiscard]] static Result<std::optional<T>> GetStaticPropertyValue(const O& o, std::string_view name) {
    return MemberAccessor::As<T>(MemberAccessor::Read(Op::GetStaticProperty, typeid(o), nullptr, name), name);
  }

  // Public fields of o's run-time type; no such field is an error.
  template <typename T, typename O>
  static Result<void> SetFieldValue(O& o, std::string_view name, T value) {
    return MemberAccessor::Write(Op::SetField, typeid(o), MutableAddress(o), name, std::any(std::move(value)));
  }
  // Public properties of o's run-time type; no such property, or one without a setter, is an error.
  template <typename T, typename O>
  static Result<void> SetPropertyValue(O& o, std::string_view name, T value) {
    return MemberAccessor::Write(Op::SetProperty, typeid(o), MutableAddress(o), name, std::any(std::move(value)));
  }
  // Public fields of o's run-time type, written without an object; no such field does nothing.
  template <typename T, typename O>
  static Result<void> SetStaticFieldValue(O& o, std::string_view name, T value) {
    return MemberAccessor::Write(Op::SetStaticField, typeid(o), nullptr, name, std::any(std::move(value)));
  }
  // Public properties of o's run-time type, written without an object; no such property does nothing.
  template <typename T, typename O>
  static Result<void> SetStaticPropertyValue(O& o, std::string_view name, T value) {
    return MemberAccessor::Write(Op::SetStaticProperty, typeid(o), nullptr, name, std::any(std::move(value)));
  }

  // A static method of t or its base types, public or not; nullptr when none has that name.
  [[nodiscard]] static const MethodInfo* GetStaticMethod(const TypeInfo& t, std::string_view methodName) {
    return MemberAccessor::FindStaticMethod(t.type, methodName);
  }
  [[nodiscard]] static const MethodInfo* GetStaticMethod(std::type_index t, std::string_view methodName) {
    return MemberAccessor::FindStaticMethod(t, methodName);
  }

 private:
  // The address of the whole object, which is where its run-time type's members are found.
  template <typename O>
  static const void* Address(const O& o) {
    if constexpr (std::is_polymorphic_v<O>) {
      return dynamic_cast<const void*>(&o);
    } else {
      return &o;
    }
  }
  template <typename O>
  static void* MutableAddress(O& o) {
    return const_cast<void*>(Address(o));
  }
};

}  // namespace sixths
