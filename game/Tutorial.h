// The two-tap tutorial a new player sees once: a hand points at a first slot, then at a second, and
// only taps on the slot it points at are taken until both were tapped. The home screen's play
// button starts it (and, pressed again mid-way, moves it on a step); the finished tutorial is stored
// as "isTutorialShowed". While the hand points, a one-line caption and a glow under the slot pointed
// at show with it, and a tap on another slot gives the hand a light shake. A scene component; it
// wires itself to MainController when it starts.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace sixths {

class Slot;

class Tutorial : public Behaviour {
 public:
  static constexpr const char* TUTORIAL_SHOWED_KEY = "isTutorialShowed";
  static constexpr const char* CAPTION = "Tap the glowing slot";
  // The trigger fired on the hand's animator when a tap goes to a slot it does not point at.
  static constexpr const char* WRONG_TAP_TRIGGER = "wrongTap";

  // The tutorial of the scene, set when it wakes.
  static inline Ref<Tutorial> Instance;

  Ref<GameObject> _hand;
  Ref<Transform> _slot1pos;
  Ref<Transform> _slot2pos;
  Ref<Slot> _slot1;
  Ref<Slot> _slot2;
  // Optional: shown and hidden with the hand; the glow moves onto the slot pointed at.
  Ref<GameObject> _caption;
  Ref<GameObject> _glow;
  // 0 before the tutorial starts, 1 pointing at the first slot, 2 at the second, 3 done.
  int stage = 0;
  bool isShowed = false;

  Tutorial() = default;
  Tutorial(const Tutorial&) = default;

  // One step on: 0 → 1 shows the hand at the first point, 1 → 2 at the second, 2 → 3 stores the
  // tutorial as shown and hides the hand. Nothing once shown.
  void Next();
  // A tap on a slot during the tutorial: true (and one step on) when it is the slot pointed at.
  bool Next(const Slot& slot);
  [[nodiscard]] bool isShowingNow() const { return !isShowed; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowHandAt(const Transform* point, const Slot* slot);
  void HideHand();
};

}  // namespace sixths
