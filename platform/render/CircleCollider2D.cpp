/*
 * Tests a world point against a circle scaled with its object.
 */
#include "platform/render/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace sixths {

bool CircleCollider2D::OverlapPoint(Vector2 world) const {
  const Vector3 centre = transform()->position();
  const Vector3 scale = transform()->lossyScale();
  // Absolute values let mirrored objects work: radius 0.5 at scale (-2, 1) gives 1.
  const float r = radius * std::max(std::abs(scale.x), std::abs(scale.y));
  const float dx = world.x - centre.x;
  const float dy = world.y - centre.y;
  // Squares avoid a root; the rim counts as inside.
  return dx * dx + dy * dy <= r * r;
}

}  // namespace sixths
