// Runs one engine callback of a behaviour so that an exception thrown inside it is logged and ends
// only that callback, as the frame loop goes on; outside input (a bad remote value, a damaged file)
// that makes a component throw must not end the game. World and Application call every behaviour
// callback through GuardCallback.
#pragma once

#include <exception>
#include <utility>

namespace sixths {

class Behaviour;

// Logs "<Type>.<callback>: exception: <what>" as an error line.
void ReportCallbackException(const Behaviour& behaviour, const char* callback, const std::exception_ptr& error);

template <typename F>
void GuardCallback(const Behaviour& behaviour, const char* callback, F&& call) {
  try {
    std::forward<F>(call)();
  } catch (...) {
    ReportCallbackException(behaviour, callback, std::current_exception());
  }
}

}  // namespace sixths
