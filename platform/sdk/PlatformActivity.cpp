/*
 * Answers whether a session exists from two conditions: an atomic switch, true at first, and the
 * application's playing state. Current needs both.
 */
#include "platform/sdk/PlatformActivity.h"

#include <atomic>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"

namespace sixths {

namespace {

constexpr const char* APPLICATION_NAME = "sixths";

std::atomic<bool>& Available() {
  static std::atomic<bool> available{true};
  return available;
}

}  // namespace

std::optional<PlatformActivity> PlatformActivity::Current() {
  // The session ends with the application's quit notice.
  if (!Available().load() || !Application::isPlaying()) return std::nullopt;
  return PlatformActivity(APPLICATION_NAME);
}

void PlatformActivity::SetAvailable(bool available) {
  // The static initialiser adds the hook once, on the first call, however often the switch is
  // changed afterwards.
  static const bool resetHooked = [] {
    Engine::AddResetHook([] { Available().store(true); });
    return true;
  }();
  (void)resetHooked;
  Available().store(available);
}

}  // namespace sixths
