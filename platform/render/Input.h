// The keys and pointer as game code asks for them during a frame: GetKeyDown is true in the frame a
// key went down, GetKeyUp in the frame it was released, GetMouseButtonDown in the frame the pointer
// was pressed. WindowInput (or a script,
// headless) feeds it at the start of each frame, before any Update runs.
#pragma once

#include <bitset>

#include "platform/render/KeyCode.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

class Input {
 public:
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  // Held down now (pressed in this or an earlier frame and not released).
  [[nodiscard]] static bool GetKey(KeyCode key);
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  [[nodiscard]] static bool GetMouseButton(int button);
  // Last pointer position in output pixels, origin top left.
  [[nodiscard]] static PixelPoint mousePosition();

  // --- fed by the window layer and scripts
  // Forgets last frame's presses and releases; held keys stay held.
  static void BeginFrame();
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  static void PressPointer(PixelPoint position);
  static void MovePointer(PixelPoint position);
  static void ReleasePointer(PixelPoint position);
  static void Reset();

 private:
  static constexpr std::size_t KEY_COUNT = 64;
  static inline std::bitset<KEY_COUNT> down_;
  static inline std::bitset<KEY_COUNT> up_;
  static inline std::bitset<KEY_COUNT> held_;
  static inline bool pointerDown_ = false;
  static inline bool pointerUp_ = false;
  static inline bool pointerHeld_ = false;
  static inline PixelPoint pointer_{};
};

}  // namespace sixths
