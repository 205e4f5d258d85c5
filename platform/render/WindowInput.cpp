#include "platform/render/WindowInput.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/CircleCollider2D.h"
#include "platform/render/ITapHandler.h"
#include "platform/render/Input.h"
#include "platform/render/SceneOrder.h"
#include "platform/ui/UiInput.h"

namespace sixths {

namespace {
// The interface works in screen pixels with the origin at the lower-left corner.
Vector2 InterfacePoint(PixelPoint position) {
  return Vector2(position.x, static_cast<float>(Screen::height()) - position.y);
}
}  // namespace

WindowInput::WindowInput(IRenderBackend& backend) : backend_(backend) {
  const PixelSize size = backend_.OutputSize();
  Screen::SetSize(size.width, size.height);
  Screen::SetDpi(backend_.OutputDpi());
}

void WindowInput::Deliver() {
  Input::BeginFrame();
  events_.clear();
  backend_.PollEvents(events_);
  for (const PlatformEvent& event : events_) Handle(event);
}

void WindowInput::Handle(const PlatformEvent& event) {
  switch (event.type) {
    case PlatformEventType::Quit:
      Application::Quit();
      break;
    case PlatformEventType::Resized:
      Screen::SetSize(event.size.width, event.size.height);
      // A window moved to another display, or to another pixel density, has another figure.
      Screen::SetDpi(backend_.OutputDpi());
      break;
    case PlatformEventType::Exposed:
      break;  // every frame is drawn whole anyway
    case PlatformEventType::Minimized:
      minimized_ = true;
      RefreshPause();
      break;
    case PlatformEventType::Restored:
      minimized_ = false;
      RefreshPause();
      break;
    case PlatformEventType::FocusGained:
      focused_ = true;
      RefreshPause();
      break;
    case PlatformEventType::FocusLost:
      focused_ = false;
      RefreshPause();
      break;
    case PlatformEventType::PointerDown:
      PointerDown(event.position, event.pointerId);
      break;
    case PlatformEventType::PointerMove:
      Input::MovePointer(event.position);
      if (interfacePointer_ == event.pointerId) (void)UiInput::PointerMove(InterfacePoint(event.position));
      break;
    case PlatformEventType::PointerUp:
      PointerUp(event.position);
      break;
    case PlatformEventType::Wheel:
      (void)UiInput::Wheel(InterfacePoint(event.position), Vector2(event.wheelX, event.wheelY));
      break;
    case PlatformEventType::KeyDown:
      Input::PressKey(event.key);
      break;
    case PlatformEventType::KeyUp:
      Input::ReleaseKey(event.key);
      break;
  }
}

void WindowInput::RefreshPause() {
  // One path for every pause: the application is paused while the window is hidden or unfocused.
  // Going away, focus goes first and the pause follows; coming back, the pause ends first.
  const bool paused = minimized_ || !focused_;
  if (paused) {
    Application::NotifyFocus(focused_);
    Application::NotifyPause(true);
  } else {
    Application::NotifyPause(false);
    Application::NotifyFocus(true);
  }
}

void WindowInput::Tap(PixelPoint position) {
  PointerDown(position, 0);
  PointerUp(position);
}

void WindowInput::PointerDown(PixelPoint position, long long pointerId) {
  Input::PressPointer(position);
  const Vector2 point = InterfacePoint(position);
  interfacePointer_.reset();
  // A widget under the pointer takes the press (a button, or a screen that covers the board).
  if (UiInput::RaycastTop(point) != nullptr) {
    UiInput::PointerDown(point);
    interfacePointer_ = pointerId;
    return;
  }
  TapWorld(position);
}

void WindowInput::PointerUp(PixelPoint position) {
  interfacePointer_.reset();
  Input::ReleasePointer(position);
  (void)UiInput::PointerUp(InterfacePoint(position));
}

bool WindowInput::TapWorld(PixelPoint position) {
  Camera* camera = Camera::main();
  if (camera == nullptr) return false;
  const Vector3 world = camera->ScreenToWorldPoint(
      Vector3(position.x, static_cast<float>(Screen::height()) - position.y, 0.f));
  GameObject* hit = nullptr;
  SceneOrder::ForEachActive([&](GameObject& object) {
    if (const auto* collider = object.GetComponent<CircleCollider2D>(); collider && collider->OverlapPoint({world.x, world.y})) {
      hit = &object;  // the last one found is drawn on top
    }
  });
  if (hit == nullptr) return false;
  Ref<GameObject> target(hit);
  for (ITapHandler* handler : hit->GetComponents<ITapHandler>()) {
    if (!target) break;  // a handler may destroy its own object
    handler->OnTap();
  }
  return true;
}

}  // namespace sixths
