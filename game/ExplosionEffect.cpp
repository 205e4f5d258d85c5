/*
 * Builds a flash, a ring and sparks as child objects once in Start; each Update then adds the
 * frame time and poses them again from the elapsed share of the lifetime. Animate derives every
 * size, position and alpha from t, so the parts carry no motion state between frames. With
 * buildsParts_ off, Start makes nothing and Update only counts time.
 */
#include "game/ExplosionEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace sixths {
namespace {

constexpr float RING_INNER = 0.8f;
constexpr float FLASH_ALPHA = 0.85f;
constexpr float SPARK_SIZE = 0.12f;
constexpr float SPARK_REACH = 0.75f;
// Spreads the sparks unevenly without drawing on the game's random numbers (the turn generator's).
constexpr float GOLDEN_ANGLE = 137.50776f;

// Cubic ease-out, fast at first and then slowing: t = 0.5 already gives 1 - 0.125 = 0.875.
float EaseOut(float t) { return 1.f - (1.f - t) * (1.f - t) * (1.f - t); }

// Rounds to the nearest step but keeps at least one, so a part never gets size zero: 0.132 × 40 =
// 5.28 rounds to 5, which gives 0.125.
float Snap(float worldSize) {
  return std::max(1.f, std::round(worldSize * ExplosionEffect::SIZE_STEPS_PER_UNIT)) / ExplosionEffect::SIZE_STEPS_PER_UNIT;
}

}  // namespace

// A lifetime of zero or less counts as finished, which also avoids dividing by zero.
float ExplosionEffect::Progress() const { return lifetime > 0.f ? std::clamp(elapsed_ / lifetime, 0.f, 1.f) : 1.f; }

SpriteRenderer* ExplosionEffect::MakePart(const char* name) {
  GameObject* part = GameObject::Create(name, transform());
  auto* sprite = part->AddComponent<SpriteRenderer>();
  sprite->sortingOrder = SORTING_ORDER;
  return sprite;
}

void ExplosionEffect::Start() {
  if (!buildsParts_) return;
  SpriteRenderer* flash = MakePart("Flash");
  flash->sprite = GameArt::Glow();
  flash_ = flash;
  SpriteRenderer* ring = MakePart("Ring");
  ring->sprite = GameArt::Ring(RING_INNER);
  ring_ = ring;
  for (int i = 0; i < sparks; ++i) {
    SpriteRenderer* spark = MakePart("Spark");
    spark->sprite = GameArt::Disc();
    sparks_.emplace_back(spark);
  }
  Animate(0.f);
}

// Without parts the burst only counts its time, which nothing reads but the parts' animation.
FrameDue ExplosionEffect::UpdateDue() const { return buildsParts_ ? FrameDue::Now() : FrameDue::Never(); }

void ExplosionEffect::Update() {
  elapsed_ += Time::deltaTime();
  if (!buildsParts_) return;
  Animate(Progress());
}

void ExplosionEffect::Animate(float t) {
  const float out = EaseOut(t);
  const float fade = 1.f - t;
  if (SpriteRenderer* flash = flash_.Get()) {
    const float s = Snap(size * (0.5f + 0.6f * out));
    flash->size = Vector2(s, s);
    flash->color = color.WithAlpha(FLASH_ALPHA * fade * fade);
  }
  if (SpriteRenderer* ring = ring_.Get()) {
    const float s = Snap(size * (0.3f + 0.7f * out));
    ring->size = Vector2(s, s);
    ring->color = color.WithAlpha(fade);
  }
  for (std::size_t i = 0; i < sparks_.size(); ++i) {
    SpriteRenderer* spark = sparks_[i].Get();
    if (spark == nullptr) continue;
    const float angle = (static_cast<float>(i) * GOLDEN_ANGLE + 20.f) * std::numbers::pi_v<float> / 180.f;
    // The last factor cycles through 0.8, 1.0 and 1.2 by index, so successive sparks fly different
    // distances. At size 1.1 the farthest ends 1.1 × 0.75 × 1.2 = 0.99 units out.
    const float reach = size * SPARK_REACH * out * (0.8f + 0.2f * static_cast<float>(i % 3));
    spark->transform()->SetLocalPosition(Vector3(std::cos(angle) * reach, std::sin(angle) * reach, 0.f));
    const float s = Snap(size * SPARK_SIZE * (1.f - 0.7f * t));
    spark->size = Vector2(s, s);
    spark->color = Color::white().WithAlpha(1.f - t * t);
  }
}

}  // namespace sixths
