// The orthographic camera that maps world units to the screen: the view is 2 × orthographicSize
// world units tall and as wide as the screen's aspect allows, centred on the camera's position.
// SceneRenderer draws world objects through Camera::main(); WindowInput maps taps back into the world.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

namespace sixths {

class Camera : public Behaviour {
 public:
  static constexpr float DEFAULT_ORTHOGRAPHIC_SIZE = 5.f;

  Camera() = default;
  Camera(const Camera&) = default;

  // Half the view height in world units.
  float orthographicSize = DEFAULT_ORTHOGRAPHIC_SIZE;
  // The colour behind everything; with backgroundBottom different, a vertical gradient to it.
  Color backgroundColor = Color(0.1f, 0.1f, 0.15f, 1.f);
  Color backgroundBottom = Color(0.1f, 0.1f, 0.15f, 1.f);

  // The first active, enabled camera; nullptr when there is none.
  [[nodiscard]] static Camera* main();
  // Screen width over height.
  [[nodiscard]] float aspect() const;
  // Screen pixels per world unit.
  [[nodiscard]] float pixelsPerUnit() const;
  // Screen points in pixels with the origin at the lower-left corner (z is kept).
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
};

}  // namespace sixths
