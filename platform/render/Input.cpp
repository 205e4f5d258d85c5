/*
 * Holds the input state of the current frame in static members, shared by the whole program.
 * BeginFrame clears the one-frame presses and releases, so it has to run before the frame's events
 * are fed in.
 */
#include "platform/render/Input.h"

namespace sixths {
namespace {
std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
}  // namespace

// The key's value is its bit position, so the check holds only while Down has the highest value.
static_assert(static_cast<std::size_t>(KeyCode::Down) < 64, "KeyCode outgrew Input's key sets");

bool Input::GetKeyDown(KeyCode key) { return down_.test(Index(key)); }
bool Input::GetKeyUp(KeyCode key) { return up_.test(Index(key)); }
bool Input::GetKey(KeyCode key) { return held_.test(Index(key)); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && pointerDown_; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && pointerUp_; }
bool Input::GetMouseButton(int button) { return button == 0 && pointerHeld_; }
PixelPoint Input::mousePosition() { return pointer_; }

void Input::BeginFrame() {
  down_.reset();
  up_.reset();
  pointerDown_ = false;
  pointerUp_ = false;
}

// A press and release fed in the same frame leave both GetKeyDown and GetKeyUp true while GetKey
// is already false.
void Input::PressKey(KeyCode key) {
  down_.set(Index(key));
  held_.set(Index(key));
}

void Input::ReleaseKey(KeyCode key) {
  held_.reset(Index(key));
  up_.set(Index(key));
}

void Input::PressPointer(PixelPoint position) {
  pointer_ = position;
  pointerDown_ = true;
  pointerHeld_ = true;
}

void Input::MovePointer(PixelPoint position) { pointer_ = position; }

void Input::ReleasePointer(PixelPoint position) {
  pointer_ = position;
  pointerUp_ = true;
  pointerHeld_ = false;
}

void Input::Reset() {
  down_.reset();
  up_.reset();
  held_.reset();
  pointerDown_ = pointerUp_ = pointerHeld_ = false;
  pointer_ = {};
}

}  // namespace sixths
