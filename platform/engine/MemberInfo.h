// The run-time description of one field or property of an exposed type: its name, whether it
// belongs to each object or to the type, whether it is public, and how to read and write it.
// TypeMembers holds these per type; the kit's reflection helpers look them up by name.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>

namespace sixths {

enum class MemberKind { Field, Property };
enum class MemberScope { Instance, Static };
enum class MemberAccess { Public, NonPublic };

struct MemberInfo {
  std::string name;
  MemberKind kind = MemberKind::Field;
  MemberScope scope = MemberScope::Instance;
  MemberAccess access = MemberAccess::Public;
  std::type_index valueType = typeid(void);
  // Reads the value; an empty std::any means none (a null pointer or an empty optional). `object` is
  // the object at the address of the type that declared the member, ignored for static members.
  std::function<std::any(const void* object)> get;
  // Writes a value that holds exactly valueType; empty for read-only properties.
  std::function<void(void* object, const std::any& value)> set;
};

}  // namespace sixths
