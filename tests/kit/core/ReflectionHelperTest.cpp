/*
 * Registers two small classes by member name with TypeMembers, then checks what
 * ReflectionHelperExtension can read, write or find on them when given a string. A class lists its
 * members in its static Expose, which has to run before the lookups. Most cases sit in one table:
 * a row makes a call, turns the outcome into a short text to compare, and may then inspect the
 * object or the statics for the side effect. The loop restores the statics that rows change and
 * builds a new object per row, so rows can be added or reordered freely. A second test pins the
 * wording of the errors.
 */
#include "kit/core/ReflectionHelperExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/TypeMembers.h"

namespace sixths {
namespace {

class ReflectionBase {
 public:
  // A virtual function makes the class polymorphic. Without one, a ReflectionBase& would carry no
  // run-time type, and the rows that look up "count" through a base reference could not reach the
  // derived class.
  virtual ~ReflectionBase() = default;
  int baseField = 1;
  static int baseStatic;
  static int BaseStaticMethod() { return 40; }

  // Being a member, this function may form a pointer to the private field. A member pointer
  // doesn't carry its C++ access level, so a non-public member has to be marked by hand with
  // MemberAccess::NonPublic.
  static void Expose() {
    TypeMembers::Expose<ReflectionBase>("ReflectionBase")
        .Field("baseField", &ReflectionBase::baseField)
        .Field("_basePrivate", &ReflectionBase::_basePrivate, MemberAccess::NonPublic)
        .StaticField("baseStatic", &baseStatic)
        .StaticMethod("BaseStaticMethod", &BaseStaticMethod);
  }

 private:
  // Looking this up on a ReflectionSample is an error, while the public baseField beside it is
  // found: non-public fields are not inherited by the lookup.
  int _basePrivate = 2;
};
// Reading this through the derived type with GetStaticFieldValue is an error, although
// BaseStaticMethod is found from the same type. Static fields and static methods follow different
// inheritance rules.
int ReflectionBase::baseStatic = 10;

// The object under test. It has one member for nearly every lookup rule: public and non-public,
// static and per object, const, optional, pointer, and properties with and without a setter.
class ReflectionSample : public ReflectionBase {
 public:
  int count = 5;
  // Can be read through a member pointer but not assigned, so SetFieldValue has to report an error
  // for it.
  const int constField = 6;
  // A null pointer reads back as an empty result ("none"), not as an error. That is how a caller
  // tells "nothing there" from "no such field".
  ReflectionSample* next = nullptr;
  // Registered as an optional but read and written as plain int. Empty reads as "none", and
  // writing 2 fills it.
  std::optional<int> maybe;
  static int total;
  // Not registered as a field: it is reachable by name just through the "SCount" property, whose
  // lambdas read and write it.
  static int sCount;

  std::string GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int InstanceMethod() { return count; }

  static void Expose() {
    // "Name" and "_hidden" share the same getter and setter and differ in access alone, so the
    // different outcomes of their rows come from the access rule. "Twice" has no setter, and Base
    // links the registration of ReflectionBase for the inherited lookups.
    TypeMembers::Expose<ReflectionSample>("ReflectionSample")
        .Base<ReflectionBase>()
        .Field("count", &ReflectionSample::count)
        .Field("constField", &ReflectionSample::constField)
        .Field("next", &ReflectionSample::next)
        .Field("maybe", &ReflectionSample::maybe)
        .Field("_secret", &ReflectionSample::_secret, MemberAccess::NonPublic)
        .StaticField("total", &total)
        .StaticField("_privateStatic", &_privateStatic, MemberAccess::NonPublic)
        .Property("Name", &ReflectionSample::GetName, &ReflectionSample::SetName)
        .ReadOnlyProperty("Twice", [](const ReflectionSample& s) { return s.count * 2; })
        .Property("_hidden", &ReflectionSample::GetName, &ReflectionSample::SetName, MemberAccess::NonPublic)
        .StaticProperty("SCount", [] { return sCount; }, [](int v) { sCount = v; })
        .StaticMethod("PrivateStatic", &PrivateStatic, MemberAccess::NonPublic)
        .Method("InstanceMethod", &ReflectionSample::InstanceMethod);
  }

 private:
  // Adds one, so the row that calls it with 1 expects "=2". A result proves that the pointer found
  // is callable, not merely non-null.
  static int PrivateStatic(int x) { return x + 1; }
  std::string _secret = "s";
  std::string name_ = "n";
  static int _privateStatic;
};
int ReflectionSample::total = 3;
int ReflectionSample::sCount = 7;
int ReflectionSample::_privateStatic = 8;

// Folds the three outcomes of a read into one comparable text: "error" for a failed lookup, "none"
// for success without a value, and "=" plus the value otherwise, so a count of 5 becomes "=5".
template <typename T>
std::string Show(const Result<std::optional<T>>& result) {
  // The failure test has to come first, because Value() is meaningful on a successful result
  // alone.
  if (!result) return "error";
  if (!result.Value()) return "none";
  // This must be decided at compile time: fmt refuses to compile the formatting of an object
  // pointer, so the other branch must not be instantiated for pointer types.
  if constexpr (std::is_pointer_v<T>) {
    return "=pointer";
  } else {
    return fmt::format("={}", *result.Value());
  }
}

// Writes return no value, so success is just "ok". A row that needs to know what was stored uses
// its effect check.
std::string Show(const Result<void>& result) { return result ? "ok" : "error"; }

using X = ReflectionHelperExtension;

TEST(ReflectionHelperTest, LookupRules) {
  ReflectionBase::Expose();
  ReflectionSample::Expose();
  // One case: the call, its expected text and, if given, a condition on the state left behind.
  struct Row {
    std::string name;
    // The loop passes the same object twice, as its own type and as its base, so a row chooses the
    // static type of the reference it makes the call with.
    std::function<std::string(ReflectionSample&, ReflectionBase&)> run;
    std::string expected;
    // Checked after the call, on the object and the statics.
    std::function<bool(const ReflectionSample&)> effect = nullptr;
  };
  // Failure rows whose target could have been changed also check that the old value is intact, as
  // in "SetField wrong type", where count must still be 5.
  const std::vector<Row> rows = {
      // Instance fields of the run-time type, public or not.
      {"GetField public", [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "count")); }, "=5"},
      {"GetField non-public", [](auto& s, auto&) { return Show(X::GetFieldValue<std::string>(s, "_secret")); }, "=s"},
      {"GetField through a base reference",
       [](auto&, auto& b) { return Show(X::GetFieldValue<int>(b, "count")); }, "=5"},
      {"GetField inherited public", [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "baseField")); }, "=1"},
      {"GetField inherited non-public",
       [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "_basePrivate")); }, "error"},
      {"GetField static", [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "total")); }, "error"},
      {"GetField of a property", [](auto& s, auto&) { return Show(X::GetFieldValue<std::string>(s, "Name")); }, "error"},
      {"GetField missing", [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "missing")); }, "error"},
      {"GetField null pointer",
       [](auto& s, auto&) { return Show(X::GetFieldValue<ReflectionSample*>(s, "next")); }, "none"},
      {"GetField pointer",
       [](auto& s, auto&) {
         // Points the object at itself, which gives a known non-null address without a second
         // object.
         s.next = &s;
         auto next = X::GetFieldValue<ReflectionSample*>(s, "next");
         // Show prints the same text for a pointer to anything, so the address is compared here.
         return next && *next.Value() == &s ? "=pointer" : "wrong";
       },
       "=pointer"},
      {"GetField empty optional", [](auto& s, auto&) { return Show(X::GetFieldValue<int>(s, "maybe")); }, "none"},
      {"GetField wrong type", [](auto& s, auto&) { return Show(X::GetFieldValue<std::string>(s, "count")); }, "error"},
      {"GetField wider type", [](auto& s, auto&) { return Show(X::GetFieldValue<long>(s, "count")); }, "error"},
      // Public properties of the run-time type.
      {"GetProperty", [](auto& s, auto&) { return Show(X::GetPropertyValue<std::string>(s, "Name")); }, "=n"},
      {"GetProperty read-only", [](auto& s, auto&) { return Show(X::GetPropertyValue<int>(s, "Twice")); }, "=10"},
      {"GetProperty static", [](auto& s, auto&) { return Show(X::GetPropertyValue<int>(s, "SCount")); }, "=7"},
      {"GetProperty non-public",
       [](auto& s, auto&) { return Show(X::GetPropertyValue<std::string>(s, "_hidden")); }, "error"},
      {"GetProperty of a field", [](auto& s, auto&) { return Show(X::GetPropertyValue<int>(s, "count")); }, "error"},
      // Public fields, read without an object.
      {"GetStaticField", [](auto& s, auto&) { return Show(X::GetStaticFieldValue<int>(s, "total")); }, "=3"},
      {"GetStaticField of an instance field",
       [](auto& s, auto&) { return Show(X::GetStaticFieldValue<int>(s, "count")); }, "error"},
      {"GetStaticField non-public",
       [](auto& s, auto&) { return Show(X::GetStaticFieldValue<int>(s, "_privateStatic")); }, "error"},
      {"GetStaticField of a base type",
       [](auto& s, auto&) { return Show(X::GetStaticFieldValue<int>(s, "baseStatic")); }, "error"},
      // Public properties, read without an object.
      {"GetStaticProperty", [](auto& s, auto&) { return Show(X::GetStaticPropertyValue<int>(s, "SCount")); }, "=7"},
      {"GetStaticProperty of an instance property",
       [](auto& s, auto&) { return Show(X::GetStaticPropertyValue<std::string>(s, "Name")); }, "error"},
      // Public fields; a missing one is an error.
      {"SetField", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "count", 9)); }, "ok",
       [](const auto& s) { return s.count == 9; }},
      {"SetField through a base reference",
       [](auto&, auto& b) { return Show(X::SetFieldValue<int>(b, "count", 11)); }, "ok",
       [](const auto& s) { return s.count == 11; }},
      {"SetField inherited", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "baseField", 4)); }, "ok",
       [](const auto& s) { return s.baseField == 4; }},
      {"SetField static with an object", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "total", 30)); },
       "ok", [](const auto&) { return ReflectionSample::total == 30; }},
      {"SetField optional", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "maybe", 2)); }, "ok",
       [](const auto& s) { return s.maybe == 2; }},
      {"SetField non-public",
       [](auto& s, auto&) { return Show(X::SetFieldValue<std::string>(s, "_secret", "t")); }, "error",
       [](const auto& s) { return X::GetFieldValue<std::string>(s, "_secret").Value() == "s"; }},
      {"SetField const", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "constField", 1)); }, "error"},
      {"SetField missing", [](auto& s, auto&) { return Show(X::SetFieldValue<int>(s, "missing", 1)); }, "error"},
      {"SetField wrong type",
       [](auto& s, auto&) { return Show(X::SetFieldValue<std::string>(s, "count", "9")); }, "error",
       [](const auto& s) { return s.count == 5; }},
      // Public properties; a missing one is an error.
      {"SetProperty", [](auto& s, auto&) { return Show(X::SetPropertyValue<std::string>(s, "Name", "m")); }, "ok",
       [](const auto& s) { return s.GetName() == "m"; }},
      {"SetProperty read-only", [](auto& s, auto&) { return Show(X::SetPropertyValue<int>(s, "Twice", 1)); }, "error"},
      {"SetProperty non-public",
       [](auto& s, auto&) { return Show(X::SetPropertyValue<std::string>(s, "_hidden", "m")); }, "error"},
      {"SetProperty missing", [](auto& s, auto&) { return Show(X::SetPropertyValue<int>(s, "missing", 1)); }, "error"},
      // Public fields and properties, written without an object; a missing one does nothing.
      {"SetStaticField", [](auto& s, auto&) { return Show(X::SetStaticFieldValue<int>(s, "total", 31)); }, "ok",
       [](const auto&) { return ReflectionSample::total == 31; }},
      {"SetStaticField missing", [](auto& s, auto&) { return Show(X::SetStaticFieldValue<int>(s, "missing", 1)); },
       "ok", [](const auto& s) { return ReflectionSample::total == 3 && s.count == 5; }},
      {"SetStaticField of an instance field",
       [](auto& s, auto&) { return Show(X::SetStaticFieldValue<int>(s, "count", 1)); }, "error",
       [](const auto& s) { return s.count == 5; }},
      {"SetStaticProperty", [](auto& s, auto&) { return Show(X::SetStaticPropertyValue<int>(s, "SCount", 70)); },
       "ok", [](const auto&) { return ReflectionSample::sCount == 70; }},
      {"SetStaticProperty missing",
       [](auto& s, auto&) { return Show(X::SetStaticPropertyValue<int>(s, "missing", 1)); }, "ok"},
      // Static methods of the type and its base types, public or not.
      {"GetStaticMethod inherited",
       [](auto&, auto&) {
         // The lookup starts at the derived type although the method belongs to ReflectionBase, so
         // finding it means the search went up through the registered base.
         const MethodInfo* m = X::GetStaticMethod(typeid(ReflectionSample), "BaseStaticMethod");
         return m != nullptr ? fmt::format("={}", m->As<int (*)()>()()) : "none";
       },
       "=40"},
      {"GetStaticMethod non-public",
       [](auto&, auto&) {
         // Non-public static methods are found, unlike non-public static fields. As names the
         // signature the stored pointer is called with.
         const MethodInfo* m = X::GetStaticMethod(typeid(ReflectionSample), "PrivateStatic");
         return m != nullptr ? fmt::format("={}", m->As<int (*)(int)>()(1)) : "none";
       },
       "=2"},
      {"GetStaticMethod of an instance method",
       [](auto&, auto&) { return X::GetStaticMethod(typeid(ReflectionSample), "InstanceMethod") ? "found" : "none"; },
       "none"},
      {"GetStaticMethod missing",
       [](auto&, auto&) { return X::GetStaticMethod(typeid(ReflectionSample), "missing") ? "found" : "none"; },
       "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Statics outlive the sample object. "SetField static with an object" leaves total at 30, for
    // example, and "SetStaticField missing" later expects 3.
    ReflectionSample::total = 3;
    ReflectionSample::sCount = 7;
    // A new object per row undoes writes to instance fields, such as count going from 5 to 9.
    ReflectionSample sample;
    EXPECT_EQ(row.run(sample, sample), row.expected);
    // Rows without an effect leave the std::function empty, and calling an empty one would throw
    // std::bad_function_call.
    if (row.effect) {
      EXPECT_TRUE(row.effect(sample));
    }
  }
}

// The message texts matter to whoever looks for a misspelt name, so most are compared in full:
// operation, type and member for a missing field, and held and requested type for a mismatch.
TEST(ReflectionHelperTest, ErrorsSayWhatWasWrong) {
  // Registered here as well, so that the test also passes when a filter runs it alone.
  ReflectionSample::Expose();
  ReflectionSample sample;
  EXPECT_EQ(X::GetFieldValue<int>(sample, "missing").ErrorMessage(),
            "GetFieldValue: ReflectionSample has no field 'missing' that this operation can use");
  EXPECT_EQ(X::GetFieldValue<std::string>(sample, "count").ErrorMessage(), "'count' holds int, not std::string");
  EXPECT_EQ(X::GetStaticFieldValue<int>(sample, "count").ErrorMessage(),
            "GetStaticFieldValue: 'count' of ReflectionSample belongs to each object and cannot be used without one");
  // A type that was never registered gets a different error from a registered type that lacks the
  // member. A fragment is compared, which leaves the spelling of the local type's name open.
  struct Unexposed {
    int x = 0;
  } plain;
  EXPECT_NE(X::GetFieldValue<int>(plain, "x").ErrorMessage().find("exposes no members"), std::string::npos);
}

}  // namespace
}  // namespace sixths
