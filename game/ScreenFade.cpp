/*
 * Runs each fade as one tween on the screen's canvas group, which is also the key for stopping it,
 * so a new fade replaces the one under way. Callbacks hold Ref handles and do nothing once their
 * object is gone.
 */
#include "game/ScreenFade.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths {

void ScreenFade::FadeIn(GameObject* screen) {
  if (screen == nullptr) return;
  screen->SetActive(true);
  CanvasGroup* group = screen->GetComponent<CanvasGroup>();
  if (group == nullptr) return;
  // A fade-out still running would hide the screen when it completes.
  Tween::KillTweensOf(group);
  group->SetAlpha(0.f);
  Ref<CanvasGroup> target = group;
  Tween::Value(0.f, 1.f, FADE_TIME, [target](float a) { if (target) target->SetAlpha(a); }, group);
}

void ScreenFade::FadeOut(GameObject* screen) {
  if (screen == nullptr) return;
  CanvasGroup* group = screen->GetComponent<CanvasGroup>();
  Ref<GameObject> hide = screen;
  if (group == nullptr) {
    // The empty step makes this tween a plain timer: the screen stays as it is for 0.3 s and is
    // then hidden.
    Tween::Value(1.f, 0.f, FADE_TIME, [](float) {}, screen).OnComplete([hide] {
      if (hide) hide->SetActive(false);
    });
    return;
  }
  Tween::KillTweensOf(group);
  Ref<CanvasGroup> target = group;
  Tween::Value(1.f, 0.f, FADE_TIME, [target](float a) { if (target) target->SetAlpha(a); }, group)
      .OnComplete([hide] {
        if (hide) hide->SetActive(false);
      });
}

}  // namespace sixths
