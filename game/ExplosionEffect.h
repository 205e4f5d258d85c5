// The burst where a sixth clears: a flash of light, a ring that widens and fades and sparks flying
// out, over `lifetime` seconds (the slot destroys the effect after Slot::EXPLOSION_LIFETIME). It is
// the component of the `sliceExplosion` template; its parts are made when it starts. Sizes move in
// small steps so that every burst after the first draws from cached pictures.
#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"

namespace sixths {

class SpriteRenderer;

class ExplosionEffect : public Behaviour {
 public:
  static constexpr float DEFAULT_LIFETIME = 0.5f;
  static constexpr float DEFAULT_SIZE = 1.1f;
  static constexpr int DEFAULT_SPARKS = 7;
  // Drawn above pieces and slots.
  static constexpr int SORTING_ORDER = 20;
  // Sizes snap to this many steps per world unit.
  static constexpr float SIZE_STEPS_PER_UNIT = 40.f;

  Color color = Color(1.f, 0.87f, 0.55f, 1.f);
  // Diameter of the ring at its widest, in world units.
  float size = DEFAULT_SIZE;
  int sparks = DEFAULT_SPARKS;
  float lifetime = DEFAULT_LIFETIME;

  ExplosionEffect() = default;
  ExplosionEffect(const ExplosionEffect&) = default;

  // Whether effects build their flash, ring and sparks. Only a renderer ever sees those parts, so a
  // run without a window (headless, autoplay) switches them off; the effect object itself, its
  // lifetime and its destruction by the slot stay the same either way. On by default.
  static void SetBuildsParts(bool value) { buildsParts_ = value; }
  [[nodiscard]] static bool BuildsParts() { return buildsParts_; }

  // 0 at the start of the burst, 1 at its end.
  [[nodiscard]] float Progress() const;

 protected:
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  void Animate(float t);
  SpriteRenderer* MakePart(const char* name);

  static inline bool buildsParts_ = true;

  float elapsed_ = 0.f;
  Ref<SpriteRenderer> flash_;
  Ref<SpriteRenderer> ring_;
  std::vector<Ref<SpriteRenderer>> sparks_;
};

}  // namespace sixths
