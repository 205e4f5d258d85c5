// The view of one piece: its kind, its angle and its sixths turned to their positions, plus the
// plus-one markers it shows when it lands. Made from a piece template by MainController (the current
// and coming pieces) and by Slot::SetData (a restored board); it lies in a slot's `slices` once placed.
#pragma once

#include <vector>

#include "game/SliceType.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SmallObjectPool.h"
#include "platform/graphics/Sprite.h"

namespace sixths {

class GameObject;
class Transform;

class Slice : public Behaviour {
 public:
  using Type = SliceType;

  // Degrees between neighbouring positions of a slot.
  static constexpr float DEGREES_PER_SIXTH = 60.f;
  // Plus-one markers: their life, and how far and how fast they float up.
  static constexpr float ADD_SCORE_LIFETIME = 2.f;
  static constexpr float ADD_SCORE_RISE = 0.8f;
  static constexpr float ADD_SCORE_RISE_TIME = 0.3f;

  Type type = Type::Slice1;
  int angle = 0;
  // Template of the plus-one marker shown per sixth on landing.
  Ref<GameObject> addScorePrefab;
  // One marker point per sixth of the piece. Pooled: every piece shown copies the list.
  std::vector<Ref<Transform>, SmallObjectPool::Allocator<Ref<Transform>>> addScoreTrs;

  Slice() = default;
  Slice(const Slice&) = default;

  // Stores the angle and turns child i (one per sixth) to (angle + i) × 60 degrees, with that
  // child's picture (its first child) turned back upright.
  void ApplyAngle(int newAngle);
  // Gives every active image under the piece the look.
  void SetSprite(const Sprite& sprite);
  // One plus-one marker per point of addScoreTrs: made at zero scale as a child of the piece,
  // floating up and gone after ADD_SCORE_LIFETIME.
  void AddScoreEffect();
};

}  // namespace sixths
