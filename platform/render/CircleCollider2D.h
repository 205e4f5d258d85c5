// The tappable area of a world object: a circle of `radius` world units around its position (times
// the larger of its world scales). WindowInput hit-tests these to deliver taps (ITapHandler).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class CircleCollider2D : public Component {
 public:
  CircleCollider2D() = default;
  CircleCollider2D(const CircleCollider2D&) = default;

  float radius = 0.5f;

  // True when the world point lies inside the circle.
  [[nodiscard]] bool OverlapPoint(Vector2 world) const;
};

}  // namespace sixths
