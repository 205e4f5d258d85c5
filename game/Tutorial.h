// The two-tap tutorial a new player sees once: a hand points at a first slot, then at a second, and
// only taps on the slot it points at are taken until both were tapped. The home screen's play
// button starts it (and, pressed again mid-way, moves it on a step); the finished tutorial is stored
// as "isTutorialShowed". A scene component; it wires itself to MainController when it starts.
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

  // The tutorial of the scene, set when it wakes.
  static inline Ref<Tutorial> Instance;

  Ref<GameObject> _hand;
  Ref<Transform> _slot1pos;
  Ref<Transform> _slot2pos;
  Ref<Slot> _slot1;
  Ref<Slot> _slot2;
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
  void ShowHandAt(const Transform* point);
  void HideHand();
};

}  // namespace sixths
