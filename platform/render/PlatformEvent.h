// One thing that happened to the window since the last frame: pointer and key input, size and
// visibility changes, focus, and the request to close. The back-end produces them; the application's
// input routing turns them into taps, key presses, pauses and the quit path.
#pragma once

#include "platform/render/KeyCode.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

enum class PlatformEventType {
  Quit,         // the window was closed (or the session asked to end)
  Resized,      // the output size changed; size holds the new size in pixels
  Exposed,      // the window needs drawing again (uncovered)
  Minimized,    // hidden or iconified: the application pauses
  Restored,     // shown again after Minimized
  FocusGained,  // keyboard focus came back
  FocusLost,    // keyboard focus went to another window
  PointerDown,  // mouse button or finger pressed at position
  PointerMove,  // moved while pressed or hovering
  PointerUp,    // released at position
  Wheel,        // mouse wheel or trackpad scroll with the pointer at position; wheel holds the turn
  KeyDown,      // key pressed (not repeats)
  KeyUp,        // key released
};

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::Quit;
  // Output pixels, origin top left, for pointer events.
  PixelPoint position{};
  // Output size for Resized.
  PixelSize size{};
  KeyCode key = KeyCode::Unknown;
  // Notches turned for Wheel: x to the right, y away from the user (trackpads give fractions).
  float wheelX = 0.f;
  float wheelY = 0.f;
  // 0 for the mouse; touch fingers get their own ids so that two fingers are told apart.
  long long pointerId = 0;
};

}  // namespace sixths
