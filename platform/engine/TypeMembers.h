// The member table of one exposed type: its fields, properties and methods by name, each per object
// or per type, public or not, and its base types. A type fills its table once at start-up, usually
// from a static function of its own so that non-public members can be named; the kit's reflection
// helpers then read and write members by name. Tables are found by the type's std::type_index.
//
//   TypeMembers::Expose<Player>("Player")
//       .Base<Component>()
//       .Field("score", &Player::score)
//       .Field("_lives", &Player::_lives, MemberAccess::NonPublic)
//       .StaticField("count", &Player::count)
//       .Property("Name", &Player::GetName, &Player::SetName)
//       .StaticMethod("Create", &Player::Create);
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/MemberInfo.h"
#include "platform/engine/MethodInfo.h"
#include "platform/engine/Ref.h"

namespace sixths {

// How a member's C++ type maps to the values that reflection hands out. A null pointer, an empty Ref
// and an empty optional read as none (an empty std::any); an optional<U> is read and written as U.
template <typename V>
struct MemberValueTraits {
  using Value = V;
  static std::any ToAny(const V& v) { return std::any(v); }
  static void Assign(V& target, const std::any& value) { target = std::any_cast<const V&>(value); }
};

template <typename U>
struct MemberValueTraits<U*> {
  using Value = U*;
  static std::any ToAny(U* v) { return v != nullptr ? std::any(v) : std::any(); }
  static void Assign(U*& target, const std::any& value) { target = std::any_cast<U*>(value); }
};

template <typename U>
struct MemberValueTraits<std::shared_ptr<U>> {
  using Value = std::shared_ptr<U>;
  static std::any ToAny(const std::shared_ptr<U>& v) { return v ? std::any(v) : std::any(); }
  static void Assign(std::shared_ptr<U>& target, const std::any& value) {
    target = std::any_cast<const std::shared_ptr<U>&>(value);
  }
};

// A handle whose object is gone (or was never set) reads as none, like a null pointer.
template <typename U>
struct MemberValueTraits<Ref<U>> {
  using Value = Ref<U>;
  static std::any ToAny(const Ref<U>& v) { return v ? std::any(v) : std::any(); }
  static void Assign(Ref<U>& target, const std::any& value) { target = std::any_cast<const Ref<U>&>(value); }
};

template <typename U>
struct MemberValueTraits<std::optional<U>> {
  using Value = U;
  static std::any ToAny(const std::optional<U>& v) { return v ? std::any(*v) : std::any(); }
  static void Assign(std::optional<U>& target, const std::any& value) { target = std::any_cast<const U&>(value); }
};

template <typename C>
class TypeMembersBuilder;

class TypeMembers {
 public:
  struct BaseInfo {
    std::type_index type;
    // Turns the address of an object of the derived type into the address of its base part.
    void* (*upcast)(void*);
  };

  // Starts (or starts again) the table of C under `className`, the name used in messages.
  template <typename C>
  static TypeMembersBuilder<C> Expose(std::string className);

  // The table of a type, or nullptr when the type exposes no members.
  [[nodiscard]] static const TypeMembers* Find(std::type_index type);

  [[nodiscard]] std::type_index Type() const { return type_; }
  [[nodiscard]] const std::string& ClassName() const { return className_; }
  [[nodiscard]] const std::vector<BaseInfo>& Bases() const { return bases_; }
  [[nodiscard]] const std::vector<MemberInfo>& Members() const { return members_; }
  [[nodiscard]] const std::vector<MethodInfo>& Methods() const { return methods_; }

  explicit TypeMembers(std::type_index type) : type_(type) {}

 private:
  template <typename C>
  friend class TypeMembersBuilder;

  // The table of `type`, made empty and named `className`.
  static TypeMembers& Restart(std::type_index type, std::string className);

  std::type_index type_;
  std::string className_;
  std::vector<BaseInfo> bases_;
  std::vector<MemberInfo> members_;
  std::vector<MethodInfo> methods_;
};

template <typename C>
class TypeMembersBuilder {
 public:
  explicit TypeMembersBuilder(TypeMembers& table) : table_(table) {}

  template <typename B>
  TypeMembersBuilder& Base() {
    static_assert(std::is_base_of_v<B, C>, "Base<B>() needs a base class of the exposed type");
    table_.bases_.push_back({typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); }});
    return *this;
  }

  template <typename V>
  TypeMembersBuilder& Field(std::string name, V C::*member, MemberAccess access = MemberAccess::Public) {
    using Traits = MemberValueTraits<std::remove_const_t<V>>;
    MemberInfo info{std::move(name), MemberKind::Field, MemberScope::Instance, access,
                    typeid(typename Traits::Value),
                    [member](const void* o) { return Traits::ToAny(static_cast<const C*>(o)->*member); },
                    nullptr};
    if constexpr (!std::is_const_v<V>) {
      info.set = [member](void* o, const std::any& value) { Traits::Assign(static_cast<C*>(o)->*member, value); };
    }
    table_.members_.push_back(std::move(info));
    return *this;
  }

  template <typename V>
  TypeMembersBuilder& StaticField(std::string name, V* variable, MemberAccess access = MemberAccess::Public) {
    using Traits = MemberValueTraits<std::remove_const_t<V>>;
    MemberInfo info{std::move(name), MemberKind::Field, MemberScope::Static, access,
                    typeid(typename Traits::Value), [variable](const void*) { return Traits::ToAny(*variable); },
                    nullptr};
    if constexpr (!std::is_const_v<V>) {
      info.set = [variable](void*, const std::any& value) { Traits::Assign(*variable, value); };
    }
    table_.members_.push_back(std::move(info));
    return *this;
  }

  // `getter` is called as getter(const C&) (a const member function works), `setter` as setter(C&, value).
  template <typename G, typename S>
  TypeMembersBuilder& Property(std::string name, G getter, S setter, MemberAccess access = MemberAccess::Public) {
    using V = std::decay_t<std::invoke_result_t<G, const C&>>;
    using Traits = MemberValueTraits<V>;
    table_.members_.push_back(MemberInfo{
        std::move(name), MemberKind::Property, MemberScope::Instance, access, typeid(typename Traits::Value),
        [getter](const void* o) { return Traits::ToAny(std::invoke(getter, *static_cast<const C*>(o))); },
        [setter](void* o, const std::any& value) {
          V v{};
          Traits::Assign(v, value);
          std::invoke(setter, *static_cast<C*>(o), std::move(v));
        }});
    return *this;
  }

  template <typename G>
  TypeMembersBuilder& ReadOnlyProperty(std::string name, G getter, MemberAccess access = MemberAccess::Public) {
    using V = std::decay_t<std::invoke_result_t<G, const C&>>;
    using Traits = MemberValueTraits<V>;
    table_.members_.push_back(MemberInfo{
        std::move(name), MemberKind::Property, MemberScope::Instance, access, typeid(typename Traits::Value),
        [getter](const void* o) { return Traits::ToAny(std::invoke(getter, *static_cast<const C*>(o))); },
        nullptr});
    return *this;
  }

  // `getter` is called as getter(), `setter` as setter(value).
  template <typename G, typename S>
  TypeMembersBuilder& StaticProperty(std::string name, G getter, S setter, MemberAccess access = MemberAccess::Public) {
    using V = std::decay_t<std::invoke_result_t<G>>;
    using Traits = MemberValueTraits<V>;
    table_.members_.push_back(MemberInfo{std::move(name), MemberKind::Property, MemberScope::Static, access,
                                         typeid(typename Traits::Value),
                                         [getter](const void*) { return Traits::ToAny(std::invoke(getter)); },
                                         [setter](void*, const std::any& value) {
                                           V v{};
                                           Traits::Assign(v, value);
                                           std::invoke(setter, std::move(v));
                                         }});
    return *this;
  }

  template <typename G>
  TypeMembersBuilder& ReadOnlyStaticProperty(std::string name, G getter, MemberAccess access = MemberAccess::Public) {
    using V = std::decay_t<std::invoke_result_t<G>>;
    using Traits = MemberValueTraits<V>;
    table_.members_.push_back(MemberInfo{std::move(name), MemberKind::Property, MemberScope::Static, access,
                                         typeid(typename Traits::Value),
                                         [getter](const void*) { return Traits::ToAny(std::invoke(getter)); },
                                         nullptr});
    return *this;
  }

  template <typename R, typename... Args>
  TypeMembersBuilder& StaticMethod(std::string name, R (*function)(Args...), MemberAccess access = MemberAccess::Public) {
    table_.methods_.push_back(MethodInfo{std::move(name), MemberScope::Static, access, std::any(function)});
    return *this;
  }

  template <typename F>
  TypeMembersBuilder& Method(std::string name, F C::*function, MemberAccess access = MemberAccess::Public) {
    static_assert(std::is_member_function_pointer_v<F C::*>, "Method() takes a member function");
    table_.methods_.push_back(MethodInfo{std::move(name), MemberScope::Instance, access, std::any(function)});
    return *this;
  }

 private:
  TypeMembers& table_;
};

template <typename C>
TypeMembersBuilder<C> TypeMembers::Expose(std::string className) {
  return TypeMembersBuilder<C>(Restart(typeid(C), std::move(className)));
}

}  // namespace sixths
