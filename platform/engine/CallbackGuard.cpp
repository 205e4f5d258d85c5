/*
 * Turns a caught exception into one error line, prefixed with the behaviour's type and callback or
 * with the entry's name. Both reports get the text from WhatOf.
 */
#include "platform/engine/CallbackGuard.h"

#include <fmt/format.h>

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Debug.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
std::string WhatOf(const std::exception_ptr& error) {
  try {
    // An exception_ptr cannot be read directly; rethrowing it here lets the handlers tell
    // std::exception from anything else.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}
}  // namespace

void ReportCallbackException(const Behaviour& behaviour, std::string_view callback, const std::exception_ptr& error) {
  Debug::LogError(fmt::format("{}.{}: exception: {}", TypeRegistry::NameOf(behaviour), callback, WhatOf(error)));
}

void ReportEntryException(std::string_view entry, const std::exception_ptr& error) {
  Debug::LogError(fmt::format("{}: exception: {}", entry, WhatOf(error)));
}

}  // namespace sixths
