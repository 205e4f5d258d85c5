// The run-time description of one method of an exposed type: its name, whether it is static and
// public, and the function itself. Found by name through TypeMembers.
#pragma once

#include <any>
#include <string>

#include "platform/engine/MemberInfo.h"

namespace sixths {

struct MethodInfo {
  std::string name;
  MemberScope scope = MemberScope::Static;
  MemberAccess access = MemberAccess::Public;
  // The function pointer as registered, e.g. int (*)(int); read it back with As.
  std::any function;

  // The function as type F (a function pointer type), or nullptr when it has another signature.
  template <typename F>
  [[nodiscard]] F As() const {
    const F* f = std::any_cast<F>(&function);
    return f != nullptr ? *f : nullptr;
  }
};

}  // namespace sixths
