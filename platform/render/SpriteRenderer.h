// A sprite in the world: drawn centred on its object's position, `size` world units across before
// the object's scale, turned with its world rotation and tinted by `color`. SceneRenderer draws all
// of them through the main camera, lowest sortingOrder first, then in hierarchy order.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/graphics/Sprite.h"

namespace sixths {

class SpriteRenderer : public Behaviour {
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer&) = default;

  Sprite sprite;
  Color color = Color::white();
  Vector2 size = Vector2::one();
  int sortingOrder = 0;
};

}  // namespace sixths
