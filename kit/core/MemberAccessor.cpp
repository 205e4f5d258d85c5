/*
 * Finds a member by name in the TypeMembers tables and reads or writes it through the accessors
 * stored there. Read and Write pick the Rule row of their operation and pass it to Locate, which
 * searches the type and its bases and checks that an object is present when one is needed. The
 * result pairs the member with an object pointer adjusted to the declaring type, which is what the
 * accessor receives. FindStaticMethod walks the same tables but follows no rule row.
 */
#include "kit/core/MemberAccessor.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>
#include <fmt/format.h>

#include "platform/engine/TypeMembers.h"

namespace sixths {

namespace {

using Operation = MemberAccessor::Operation;

// What each operation searches for. Members of the run-time type count by `ownAccess` and `scopes`;
// base types add their public instance members (static members are not inherited).
struct Rule {
  Operation operation;
  const char* label;
  MemberKind kind;
  // This flag and the next apply only to members the type declares itself; Counts ignores both for
  // inherited ones.
  bool nonPublicCounts;
  bool staticCounts;
  bool withObject;          // false: read or written without an object, so an instance member fails
  // Consulted by Write alone: false turns an unknown name into a successful no-op.
  bool missingIsAnError;
};

// GetField is the odd row: it alone accepts non-public members, and it alone passes over the
// type's own static ones.
constexpr std::array<Rule, 8> RULES = {{
    // operation                   label                   kind                  non-public static  object missing=error
    {Operation::GetField, "GetFieldValue", MemberKind::Field, true, false, true, true},
    {Operation::GetProperty, "GetPropertyValue", MemberKind::Property, false, true, true, true},
    {Operation::GetStaticField, "GetStaticFieldValue", MemberKind::Field, false, true, false, true},
    {Operation::GetStaticProperty, "GetStaticPropertyValue", MemberKind::Property, false, true, false, true},
    {Operation::SetField, "SetFieldValue", MemberKind::Field, false, true, true, true},
    {Operation::SetProperty, "SetPropertyValue", MemberKind::Property, false, true, true, true},
    {Operation::SetStaticField, "SetStaticFieldValue", MemberKind::Field, false, true, false, false},
    {Operation::SetStaticProperty, "SetStaticPropertyValue", MemberKind::Property, false, true, false, false},
}};

// Rows are matched by their operation and not by position, so their order is free, but a new
// Operation needs a row or its first use aborts.
const Rule& RuleFor(Operation operation) {
  for (const Rule& rule : RULES) {
    if (rule.operation == operation) return rule;
  }
  std::abort();  // every operation has a row
}

// Borrows its pointers from the type's table; a null member means that nothing was found.
struct Found {
  const TypeMembers* table = nullptr;
  const MemberInfo* member = nullptr;
  void* object = nullptr;  // adjusted to the declaring type
};

bool Counts(const Rule& rule, const MemberInfo& member, bool inherited) {
  if (member.kind != rule.kind || member.name.empty()) return false;
  // Inherited members follow this one test whatever the row says. A private field that GetField
  // reads on its own type is therefore not found when a base declares it.
  if (inherited) return member.access == MemberAccess::Public && member.scope == MemberScope::Instance;
  if (member.access == MemberAccess::NonPublic && !rule.nonPublicCounts) return false;
  if (member.scope == MemberScope::Static && !rule.staticCounts) return false;
  return true;
}

// Own members first, then each base type depth-first in the order they were declared.
Found Search(const Rule& rule, std::type_index type, void* object, std::string_view name, bool inherited) {
  const TypeMembers* table = TypeMembers::Find(type);
  if (table == nullptr) return {};
  for (const MemberInfo& member : table->Members()) {
    // A member that has the name but does not count is skipped, and the search goes on. With
    // SetField, a private own "hp" does not hide a public instance "hp" of a base.
    if (member.name == name && Counts(rule, member, inherited)) return {table, &member, object};
  }
  for (const TypeMembers::BaseInfo& base : table->Bases()) {
    // The upcast moves the address to the base part, which may lie at another offset in the
    // object. It is skipped for null, as in the static operations, and every deeper level is
    // searched as inherited.
    Found found = Search(rule, base.type, object != nullptr ? base.upcast(object) : nullptr, name, true);
    if (found.member != nullptr) return found;
  }
  return {};
}

std::string ClassName(std::type_index type) {
  const TypeMembers* table = TypeMembers::Find(type);
  return table != nullptr && !table->ClassName().empty() ? table->ClassName() : MemberAccessor::TypeName(type);
}

// Tells a type without a member table from one whose table has no usable match; the second message
// also covers members that exist but that the rule excludes.
Error NotFound(const Rule& rule, std::type_index type, std::string_view name) {
  const char* what = rule.kind == MemberKind::Field ? "field" : "property";
  if (TypeMembers::Find(type) == nullptr) {
    return Error{fmt::format("{}: type {} exposes no members (looking for {} '{}')", rule.label, ClassName(type),
                             what, name)};
  }
  return Error{fmt::format("{}: {} has no {} '{}' that this operation can use", rule.label, ClassName(type), what,
                           name)};
}

Result<Found> Locate(const Rule& rule, std::type_index type, void* object, std::string_view name) {
  Found found = Search(rule, type, object, name, false);
  if (found.member == nullptr) return NotFound(rule, type, name);
  // A static operation can still find an instance member, since Counts does not reject those, so
  // it is refused here before an accessor would get a null object.
  if (!rule.withObject && found.member->scope == MemberScope::Instance) {
    return Error{fmt::format("{}: '{}' of {} belongs to each object and cannot be used without one", rule.label,
                             name, found.table->ClassName())};
  }
  // Only instance members need the object: a static property passes this test even with null.
  if (rule.withObject && found.member->scope == MemberScope::Instance && object == nullptr) {
    return Error{fmt::format("{}: no object given for '{}'", rule.label, name)};
  }
  return found;
}

}  // namespace

Result<std::any> MemberAccessor::Read(Operation operation, std::type_index type, const void* object,
                                      std::string_view name) {
  const Rule& rule = RuleFor(operation);
  // The const_cast only lets reading share Locate with writing; Read itself calls nothing but the
  // getter.
  auto found = Locate(rule, type, const_cast<void*>(object), name);
  if (!found) return Error{found.ErrorMessage()};
  return found.Value().member->get(found.Value().object);
}

Result<void> MemberAccessor::Write(Operation operation, std::type_index type, void* object, std::string_view name,
                                   const std::any& value) {
  const Rule& rule = RuleFor(operation);
  auto found = Locate(rule, type, object, name);
  if (!found) {
    // Locate fails for several reasons, so the search is repeated to single out a missing name.
    // SetStaticField succeeds silently for an unknown name, but still reports an error when the
    // name belongs to an instance field.
    if (!rule.missingIsAnError && Search(rule, type, object, name, false).member == nullptr) return {};
    return Error{found.ErrorMessage()};
  }
  const MemberInfo& member = *found.Value().member;
  if (!member.set) {
    return Error{fmt::format("{}: '{}' of {} is read-only", rule.label, name, found.Value().table->ClassName())};
  }
  // The types must match exactly, with no conversion: an int is refused for a float member. An
  // empty std::any reports the type void, so it cannot be used to clear a member.
  if (value.type() != member.valueType) {
    return Error{fmt::format("{}: '{}' of {} holds {}, not {}", rule.label, name, found.Value().table->ClassName(),
                             TypeName(member.valueType), TypeName(value.type()))};
  }
  member.set(found.Value().object, value);
  return {};
}

// The first match by name wins, own methods before those of the bases, so overloads are not told
// apart. Unlike the member search, this one also accepts static methods declared by a base.
const MethodInfo* MemberAccessor::FindStaticMethod(std::type_index type, std::string_view methodName) {
  const TypeMembers* table = TypeMembers::Find(type);
  if (table == nullptr) return nullptr;
  for (const MethodInfo& method : table->Methods()) {
    if (method.scope == MemberScope::Static && method.name == methodName) return &method;
  }
  for (const TypeMembers::BaseInfo& base : table->Bases()) {
    if (const MethodInfo* method = FindStaticMethod(base.type, methodName)) return method;
  }
  return nullptr;
}

std::string MemberAccessor::TypeName(std::type_index type) {
  int status = 0;
  // The demangler returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the raw
  // name from type_info is used instead.
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        &std::free);
  std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
  // The library's spelling of the common text type is long and says nothing more.
  static constexpr std::string_view LONG_STRING =
      "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
  // Replaces each occurrence, such as both arguments of a map from string to string. The loop ends
  // because the short spelling does not contain the long one.
  for (auto at = name.find(LONG_STRING); at != std::string::npos; at = name.find(LONG_STRING)) {
    name.replace(at, LONG_STRING.size(), "std::string");
  }
  return name;
}

Error MemberAccessor::WrongType(std::string_view name, std::type_index actual, std::type_index wanted) {
  return Error{fmt::format("'{}' holds {}, not {}", name, TypeName(actual), TypeName(wanted))};
}

}  // namespace sixths
