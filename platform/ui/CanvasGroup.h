// Opacity and input switches for a whole widget subtree: alpha multiplies into every graphic below,
// interactable false makes every selectable below non-interactable, blocksRaycasts false lets
// pointer hits pass through the subtree. A group with ignoreParentGroups stops the walk upward.
// Screen fades tween its alpha.
#pragma once

#include "platform/engine/Behaviour.h"

namespace sixths {

class GameObject;

class CanvasGroup : public Behaviour {
 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup&) = default;

  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  [[nodiscard]] float alpha() const { return alpha_; }
  // Clamped to [0, 1].
  void SetAlpha(float value);

  // The product of the enabled groups' alphas on `object` and above it.
  [[nodiscard]] static float AlphaAt(const GameObject& object);
  [[nodiscard]] static bool InteractableAt(const GameObject& object);
  [[nodiscard]] static bool BlocksRaycastsAt(const GameObject& object);

 private:
  float alpha_ = 1.f;
};

}  // namespace sixths
