// Turns what happens to the window into what the application sees, once per frame from the engine's
// input hook: keys and the pointer into Input, a press on a widget into the interface's UiInput (the
// pressed state, a drag of a scroll list, and a click on release), wheel turns into UiInput's scroll
// lists, any other press on a world object with a CircleCollider2D
// into its ITapHandler taps, size changes into Screen,
// and minimise, restore and focus into the application's one pause path. A window close becomes
// Application::Quit, which the main loop answers with the quit path (the board is saved).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/render/IRenderBackend.h"
#include "platform/render/PlatformEvent.h"

namespace sixths {

class WindowInput {
 public:
  explicit WindowInput(IRenderBackend& backend);

  // The engine's input hook: forgets last frame's presses, pumps the window and routes every event.
  void Deliver();
  // Routes one event as if the window had sent it (scripts and tests).
  void Handle(const PlatformEvent& event);
  // A press and release at a point in output pixels (origin top left): the `tap X Y` of scripts.
  void Tap(PixelPoint position);
  [[nodiscard]] bool minimized() const { return minimized_; }

  // Taps the topmost world object with a CircleCollider2D under the point; false when none is there.
  static bool TapWorld(PixelPoint position);

 private:
  void PointerDown(PixelPoint position, long long pointerId);
  void PointerUp(PixelPoint position);
  void RefreshPause();

  IRenderBackend& backend_;
  std::vector<PlatformEvent> events_;
  bool minimized_ = false;
  bool focused_ = true;
  // The pointer (mouse or finger id) whose press the interface took: only its moves drag a list.
  std::optional<long long> interfacePointer_;
};

}  // namespace sixths
