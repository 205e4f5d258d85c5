// Runs one engine callback of a behaviour so that an exception thrown inside it is logged and ends
// only that callback, as the frame loop goes on; outside input (a bad remote value, a damaged file)
// that makes a component throw must not end the game. World and Application call every behaviour
// callback through GuardCallback; the other ways into component code (messages, poll and input
// hooks, button and popup callbacks, event handlers, dispatched work) go through GuardEntry.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace sixths {

class Behaviour;

// Logs "<Type>.<callback>: exception: <what>" as an error line.
void ReportCallbackException(const Behaviour& behaviour, std::string_view callback, const std::exception_ptr& error);

// Logs "<entry>: exception: <what>" as an error line; entry names the way in ("Button.onClick").
void ReportEntryException(std::string_view entry, const std::exception_ptr& error);

// Runs call; an exception from it is logged under `entry` and goes no further. True when it returned.
template <typename F>
bool GuardEntry(std::string_view entry, F&& call) {
  try {
    std::forward<F>(call)();
    return true;
  } catch (...) {
    ReportEntryException(entry, std::current_exception());
    return false;
  }
}

template <typename F>
void GuardCallback(const Behaviour& behaviour, std::string_view callback, F&& call) {
  try {
    std::forward<F>(call)();
  } catch (...) {
    ReportCallbackException(behaviour, callback, std::current_exception());
  }
}

}  // namespace sixths
