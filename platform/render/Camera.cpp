/*
 * Converts between world units and screen pixels from the camera's position and view height. Both
 * directions share pixelsPerUnit and the screen centre, so they undo each other and must be
 * changed together. The camera's rotation and scale play no part.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Screen.h"

namespace sixths {

Camera* Camera::main() {
  for (Camera* camera : Object::FindObjectsOfType<Camera>()) {
    if (camera->isActiveAndEnabled()) return camera;
  }
  return nullptr;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

float Camera::pixelsPerUnit() const {
  // A screen 1000 pixels high with size 5 gives 100 pixels per unit. The lower bound keeps a zero
  // or negative size from dividing by zero or flipping the view.
  return static_cast<float>(Screen::height()) / (2.f * std::max(orthographicSize, 0.0001f));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 eye = transform()->position();
  const float ppu = pixelsPerUnit();
  // At 100 pixels per unit on an 800 pixel wide screen, a point 2 units right of the camera lands
  // at x = 600.
  return Vector3(static_cast<float>(Screen::width()) / 2.f + (world.x - eye.x) * ppu,
                 static_cast<float>(Screen::height()) / 2.f + (world.y - eye.y) * ppu, world.z);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector3 eye = transform()->position();
  const float ppu = pixelsPerUnit();
  return Vector3(eye.x + (screen.x - static_cast<float>(Screen::width()) / 2.f) / ppu,
                 eye.y + (screen.y - static_cast<float>(Screen::height()) / 2.f) / ppu, screen.z);
}

}  // namespace sixths
