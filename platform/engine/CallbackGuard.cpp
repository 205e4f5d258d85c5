#include "platform/engine/CallbackGuard.h"

#include <fmt/format.h>

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Debug.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

void ReportCallbackException(const Behaviour& behaviour, const char* callback, const std::exception_ptr& error) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Debug::LogError(fmt::format("{}.{}: exception: {}", TypeRegistry::NameOf(behaviour), callback, what));
}

}  // namespace sixths
