// Window tests need a display (X, or a video driver named in SDL_VIDEODRIVER); without one they skip
// and say how to get one, so the test command passes on a headless machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace sixths::testing {

inline constexpr const char* NEEDS_DISPLAY = "needs a display: run the tests through scripts/test.sh or under xvfb-run";

[[nodiscard]] inline bool HasDisplay() {
  for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace sixths::testing

// In a test body or a fixture's SetUp: skips the test when there is no display.
#define SIXTHS_SKIP_WITHOUT_DISPLAY() \
  if (!::sixths::testing::HasDisplay()) GTEST_SKIP() << ::sixths::testing::NEEDS_DISPLAY
