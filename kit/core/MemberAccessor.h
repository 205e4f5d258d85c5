// The member look-up rules shared by ReflectionHelper and ReflectionHelperExtension: which members
// of a type count for each reading or writing operation, and how a found member is read or written.
// The rules are one table in MemberAccessor.cpp; the helpers' templates only convert values.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/engine/MethodInfo.h"
#include "platform/engine/Result.h"

namespace sixths {

class MemberAccessor {
 public:
  enum class Operation {
    GetField,
    GetProperty,
    GetStaticField,
    GetStaticProperty,
    SetField,
    SetProperty,
    SetStaticField,
    SetStaticProperty,
  };

  // Reads member `name` of `type` by the rules of `operation`. `object` is the address of the whole
  // object whose run-time type is `type`, or nullptr for the static operations. An empty std::any
  // is none.
  [[nodiscard]] static Result<std::any> Read(Operation operation, std::type_index type, const void* object,
                                             std::string_view name);
  // Writes `value`, which must hold exactly the member's type. The static writes do nothing, with
  // success, when no member has that name.
  [[nodiscard]] static Result<void> Write(Operation operation, std::type_index type, void* object,
                                          std::string_view name, const std::any& value);

  // A static method of `type` or one of its base types, public or not; nullptr when there is none.
  [[nodiscard]] static const MethodInfo* FindStaticMethod(std::type_index type, std::string_view methodName);

  // The value as T: none stays none, a value of another type is an error naming both types.
  template <typename T>
  [[nodiscard]] static Result<std::optional<T>> As(Result<std::any> value, std::string_view name) {
    if (!value) return Error{value.ErrorMessage()};
    const std::any& any = value.Value();
    if (!any.has_value()) return std::optional<T>();
    if (const T* typed = std::any_cast<T>(&any)) return std::optional<T>(*typed);
    return WrongType(name, any.type(), typeid(T));
  }

  // Readable C++ name of a type, for messages.
  [[nodiscard]] static std::string TypeName(std::type_index type);

 private:
  static Error WrongType(std::string_view name, std::type_index actual, std::type_index wanted);
};

}  // namespace sixths
