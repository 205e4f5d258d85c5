/*
 * Lays out a piece's children by angle, swaps their look and spawns landing markers. Those markers
 * become children of the piece too, so ApplyAngle belongs before AddScoreEffect, or it would turn
 * them as well.
 */
#include "game/Slice.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "platform/render/SpriteRenderer.h"

namespace sixths {

void Slice::ApplyAngle(int newAngle) {
  angle = newAngle;
  Transform* own = transform();
  for (int i = 0; i < own->childCount(); ++i) {
    // With angle 2, child 1 is turned to (2 + 1) × 60 = 180 degrees and its picture to -180, which
    // cancel out.
    const float degrees = static_cast<float>(newAngle + i) * DEGREES_PER_SIXTH;
    Transform* sixth = own->GetChild(i);
    sixth->SetLocalRotation(degrees);
    if (sixth->childCount() > 0) sixth->GetChild(0)->SetLocalRotation(-degrees);
  }
}

void Slice::SetSprite(const Sprite& sprite) {
  gameObject()->ForEachComponentInChildren<SpriteRenderer>([&sprite](SpriteRenderer* image) { image->sprite = sprite; });
}

void Slice::AddScoreEffect() {
  GameObject* prefab = addScorePrefab.Get();
  if (prefab == nullptr) return;
  for (const Ref<Transform>& point : addScoreTrs) {
    if (!point) continue;
    GameObject* marker = Instantiate(*prefab, transform());
    if (marker == nullptr) continue;
    Transform* markerTr = marker->transform();
    markerTr->SetLocalScale(Vector3::zero());
    const Vector3 at = point->position();
    markerTr->SetPosition(at);
    // The 2 s life outlasts the 0.3 s rise, so the tween finishes first.
    Destroy(marker, ADD_SCORE_LIFETIME);
    Tween::Move(markerTr, at + Vector3::up() * ADD_SCORE_RISE, ADD_SCORE_RISE_TIME);
  }
}

}  // namespace sixths
