/*
 * Answers what opacity and input state apply to an object by walking from it up through its
 * ancestors. The three static queries share WalkGroups and differ only in how their visitor
 * combines the groups and when it stops.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {

const TypeRegistration<CanvasGroup, Behaviour> registration{"CanvasGroup"};

// Walks the enabled groups from `object` upward; `visit` returns false to stop.
template <typename Visit>
void WalkGroups(const GameObject& object, Visit visit) {
  for (const Transform* at = object.transform(); at != nullptr; at = at->parent()) {
    bool stop = false;
    for (CanvasGroup* group : at->gameObject()->GetComponents<CanvasGroup>()) {
      // A disabled group is skipped entirely, so its ignoreParentGroups does not end the walk
      // either.
      if (!group->enabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so that the remaining groups on the same object still count before the
      // walk ends.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

void CanvasGroup::SetAlpha(float value) { alpha_ = std::clamp(value, 0.f, 1.f); }

float CanvasGroup::AlphaAt(const GameObject& object) {
  float alpha = 1.f;
  WalkGroups(object, [&](const CanvasGroup& group) {
    // A group at 0.5 below another at 0.5 gives 0.25.
    alpha *= group.alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
  bool interactable = true;
  WalkGroups(object, [&](const CanvasGroup& group) {
    interactable = interactable && group.interactable;
    // One false settles the answer, so the walk ends there.
    return interactable;
  });
  return interactable;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
  bool blocks = true;
  WalkGroups(object, [&](const CanvasGroup& group) {
    blocks = blocks && group.blocksRaycasts;
    return blocks;
  });
  return blocks;
}

}  // namespace sixths
