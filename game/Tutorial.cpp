/*
 * Steps through a small state machine kept in `stage`: the play button calls Next() directly,
 * while slot taps arrive through the controller's tapGate and advance it only on the slot pointed
 * at. Once `isShowed` is set, the gate lets every tap through.
 */
#include "game/Tutorial.h"

#include "game/MainController.h"
#include "game/Slot.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/Animator.h"

namespace sixths {

void Tutorial::Awake() {
  Instance = this;
  isShowed = PlayerPrefs::GetInt(TUTORIAL_SHOWED_KEY, 0) != 0;
}

void Tutorial::Start() {
  HideHand();
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr) return;
  controller->onPlayHomeClicked.Subscribe([this] { Next(); }, *this);
  // Every slot tap asks the tutorial while it runs; with the tutorial gone, taps pass.
  controller->tapGate = [tutorial = Ref<Tutorial>(this)](const Slot& slot) {
    Tutorial* t = tutorial.Get();
    // The order matters: Next(slot) runs only while the tutorial is showing, since it refuses taps
    // on other slots and advances the stage on a match.
    return t == nullptr || !t->isShowingNow() || t->Next(slot);
  };
}

void Tutorial::OnDestroy() {
  // Cleared only if it still refers to this object, so a tutorial that woke later keeps its
  // registration.
  if (Instance.Get() == this) Instance = nullptr;
}

void Tutorial::Next() {
  if (isShowed) return;
  const int s = stage;
  stage = s + 1;
  switch (s) {
    case 0:
      ShowHandAt(_slot1pos.Get(), _slot1.Get());
      break;
    case 1:
      ShowHandAt(_slot2pos.Get(), _slot2.Get());
      break;
    case 2:
      // Stored only at this last step, so quitting halfway makes the tutorial start over at stage
      // 0 next time.
      PlayerPrefs::SetInt(TUTORIAL_SHOWED_KEY, 1);
      isShowed = true;
      HideHand();
      break;
    default:
      HideHand();
      break;
  }
}

bool Tutorial::Next(const Slot& slot) {
  if ((stage == 1 && &slot == _slot1.Get()) || (stage == 2 && &slot == _slot2.Get())) {
    Next();
    return true;
  }
  // A tap elsewhere while the hand points: the hand shakes, so the refusal is seen.
  if (stage == 1 || stage == 2) {
    if (GameObject* hand = _hand.Get()) {
      if (auto* anim = hand->GetComponent<Animator>()) anim->SetTrigger(WRONG_TAP_TRIGGER);
    }
  }
  // Stage 0 also ends here: before the play button is pressed, taps are refused without a shake.
  return false;
}

void Tutorial::ShowHandAt(const Transform* point, const Slot* slot) {
  if (GameObject* glow = _glow.Get()) {
    if (slot != nullptr) glow->transform()->SetPosition(slot->transform()->position());
    glow->SetActive(true);
  }
  if (GameObject* caption = _caption.Get()) caption->SetActive(true);
  GameObject* hand = _hand.Get();
  if (hand == nullptr) return;
  // Without a point the hand is still shown, at its present position.
  if (point != nullptr) hand->transform()->SetPosition(point->position());
  hand->SetActive(true);
}

void Tutorial::HideHand() {
  if (GameObject* hand = _hand.Get()) hand->SetActive(false);
  if (GameObject* caption = _caption.Get()) caption->SetActive(false);
  if (GameObject* glow = _glow.Get()) glow->SetActive(false);
}

}  // namespace sixths
