/*
 * Turns an accepted tap into a placement: OnTap takes the board-wide lock, marks the positions if
 * the piece fits and starts a flight, and a delayed call then runs Landing or BounceBack, which
 * release the lock. Occupancy is held in `state` from the tap on, while `slices` gains the piece
 * only on landing. A landing that fills the slot clears it with its ring neighbours through
 * CheckExplosion, Explode and Clear. Landing and BounceBack compare the controller's game number
 * with the one stored at the tap, so a late call leaves a new game's pieces alone.
 */
#include "game/Slot.h"

#include "game/MainController.h"
#include "game/Ring.h"
#include "game/Saturating.h"
#include "game/Slice.h"
#include "kit/core/Coroutines.h"
#include "kit/popups/RateUsPopupController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Tween.h"
#include "platform/render/Animator.h"
#include "platform/render/TextMesh.h"

namespace sixths {

namespace {

// The lock is shared by every slot of every scene; a fresh engine starts unlocked.
[[maybe_unused]] const bool RESET_REGISTERED = [] {
  Engine::AddResetHook([] { Slot::isLocked = false; });
  return true;
}();

}  // namespace

void Slot::Start() { anim = GetComponent<Animator>(); }

// A slot without children stands in as its own image, so callers get a usable transform either
// way.
Transform* Slot::image() const {
  Transform* own = transform();
  return own->childCount() > 0 ? own->GetChild(0) : own;
}

int Slot::RingIndex() const {
  const MainController* controller = MainController::instance.Get();
  if (controller == nullptr) return -1;
  for (std::size_t i = 0; i < controller->slots.size(); ++i) {
    if (controller->slots[i] == this) return static_cast<int>(i);
  }
  return -1;
}

void Slot::OnTap() {
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr) return;
  if (isLocked || controller->hasNoMove || !controller->currentSlice) return;
  // Asked last because a yes can have an effect: the tutorial's gate moves on a step when it
  // accepts, so a tap ignored for another reason must not reach it.
  if (controller->tapGate && !controller->tapGate(*this)) return;

  isLocked = true;
  Placement placement;
  placement.piece = controller->currentSlice;
  placement.game = controller->gameNumber();
  const Turn turn = controller->currentTurn;
  // isAdded stays 0 when the piece does not fit, which selects the bounce later. A two-sixth piece
  // at angle 3 marks positions 3 and 4 and sets it to 2.
  if (state.HasMove(turn)) {
    // Marked now, before the piece arrives: the slot is already full during the flight.
    state.Mark(turn.type, turn.angle);
    placement.isAdded = SliceSize(turn.type);
  }
  if (anim) anim->SetTrigger(CLICK_TRIGGER);
  Tween::Move(placement.piece->transform(), image()->position(), FLIGHT_TIME);
  // The placement is captured by value, since the controller's current piece and game number may
  // change before the flight ends.
  Invoke(
      [this, placement] {
        if (placement.isAdded >= 1) {
          Landing(placement);
        } else {
          BounceBack(placement);
        }
      },
      FLIGHT_TIME);
}

void Slot::Landing(const Placement& placement) {
  MainController* controller = MainController::instance.Get();
  Slice* piece = placement.piece.Get();
  if (controller == nullptr || piece == nullptr || piece->IsBeingDestroyed() ||
      placement.game != controller->gameNumber()) {
    // A new game replaced the board during the flight: its slots were cleared (the marks of this
    // tap with them) and the piece is gone, so only the lock is left to release.
    isLocked = false;
    return;
  }
  // The flight tween may lag the delayed call by a frame: finish it so the piece sits on the slot.
  Tween::KillTweensOf(piece->transform(), true);
  piece->transform()->SetParent(image(), true);
  // Listed before CheckExplosion, so the clearing count includes this piece and Clear destroys it
  // with the others.
  slices.emplace_back(piece->gameObject());
  controller->SetScore(SaturatingAdd(controller->Score(), placement.isAdded));
  piece->AddScoreEffect();
  isLocked = false;
  if (CheckExplosion()) {
    controller->HeavyVibration();
    controller->PlayExplosion();
    controller->onClearingLanding();
    // The review check counts this landing a second later, on the kit's helper, so it runs even if a
    // new game replaces the board meanwhile.
    (void)Coroutines::ActionDelayed(
        [] {
          if (RateUsPopupController* rateUs = RateUsPopupController::Existing()) {
            rateUs->ShowReviewCheck(true, 0.f);
          }
        },
        REVIEW_CHECK_DELAY);
  } else {
    controller->LightVibration();
    controller->PlayAddToSlot();
  }
  // Comes last, so the next turn starts from the board as the clearing left it. BounceBack makes
  // no such call: the turn is not used up.
  controller->NextTurn();
}

void Slot::BounceBack(const Placement& placement) {
  MainController* controller = MainController::instance.Get();
  Slice* piece = placement.piece.Get();
  if (controller != nullptr && piece != nullptr && placement.game == controller->gameNumber()) {
    Transform* pieceTr = piece->transform();
    Tween::KillTweensOf(pieceTr, true);
    if (controller->centerTr) pieceTr->SetPosition(controller->centerTr->position());
    // A full 360 degrees on top of the present rotation brings the piece back to the angle it had.
    Tween::RotateLocal(pieceTr, pieceTr->localRotation() + BOUNCE_TURN_DEGREES, BOUNCE_TIME);
  }
  // Scheduled even when the piece or its game is gone; otherwise the shared lock would stay set
  // and every slot would ignore taps.
  Invoke([] { isLocked = false; }, BOUNCE_TIME);
}

bool Slot::CheckExplosion() {
  if (!IsFull()) return false;
  MainController* controller = MainController::instance.Get();
  const int index = RingIndex();
  if (controller == nullptr || index < 0) {
    // Not on a ring: nothing to clear with it.
    AddScoreEffect();
    Explode();
    return true;
  }
  const auto order = Ring::ExplosionOrder(index);
  std::array<Slot*, 3> ring{};
  for (std::size_t k = 0; k < order.size(); ++k) ring[k] = controller->slots[static_cast<std::size_t>(order[k])].Get();
  // All counts are requested before the first Explode, because exploding empties `slices` and a
  // slot with no pieces shows no count.
  for (Slot* slot : ring) {
    if (slot != nullptr) slot->AddScoreEffect();
  }
  Explode();
  // Both results are stored before they are combined: calling Explode inside the || would skip the
  // previous slot whenever the next one held a piece.
  const bool nextHeld = ring[1] != nullptr && ring[1]->Explode();
  const bool previousHeld = ring[2] != nullptr && ring[2]->Explode();
  if (nextHeld || previousHeld) controller->ShowHitsScreen();
  return true;
}

bool Slot::Explode() {
  bool any = false;
  const MainController* controller = MainController::instance.Get();
  GameObject* effect = controller != nullptr ? controller->sliceExplosion.Get() : nullptr;
  Transform* markers = image();
  for (int position = 0; position < SLOT_POSITIONS; ++position) {
    if (!state.IsFilled(position)) continue;
    any = true;
    // Markers are found by child index, so they must come before the pieces, which are parented to
    // the same transform. A position without a marker gets no effect but still counts as filled.
    if (effect == nullptr || position >= markers->childCount()) continue;
    GameObject* made = Instantiate(*effect);
    if (made == nullptr) continue;
    made->transform()->SetPosition(markers->GetChild(position)->position());
    made->transform()->SetRotation(0.f);
    Destroy(made, EXPLOSION_LIFETIME);
  }
  Clear();
  return any;
}

void Slot::Clear() {
  state.Clear();
  // Positions and pieces are emptied together, so the fit test and the view keep agreeing.
  for (const Ref<GameObject>& piece : slices) Destroy(piece.Get());
  slices.clear();
}

void Slot::SetData(const std::vector<SliceData>& sliceDatas) {
  MainController* controller = MainController::instance.Get();
  for (const SliceData& data : sliceDatas) {
    const int kind = static_cast<int>(data.type);
    Slice* prefab = nullptr;
    if (controller != nullptr && kind >= 0 && kind < SLICE_TYPE_COUNT) {
      prefab = controller->slicePrefabs[static_cast<std::size_t>(kind)].Get();
    }
    if (prefab != nullptr) {
      Slice* piece = Instantiate(*prefab, image());
      if (piece != nullptr) {
        piece->transform()->SetLocalPosition(Vector3::zero());
        piece->transform()->SetLocalRotation(0.f);
        piece->ApplyAngle(data.angle);
        piece->SetSprite(controller->currentSliceSprite);
        slices.emplace_back(piece->gameObject());
      }
    }
    // Marked even when no view could be made, so the saved position stays occupied for the fit
    // test.
    state.Mark(data.type, data.angle);
  }
}

void Slot::SetSliceSprite(const Sprite& sprite) {
  for (const Ref<GameObject>& object : slices) {
    if (!object) continue;
    if (Slice* piece = object->GetComponent<Slice>()) piece->SetSprite(sprite);
  }
}

void Slot::AddScoreEffect() {
  // Counted now, since a clearing empties the list before the delayed call runs. It counts pieces,
  // not sixths: three two-sixth pieces show "+3".
  const int count = static_cast<int>(slices.size());
  if (count == 0) return;
  Invoke(
      [this, count] {
        GameObject* prefab = addScorePrefab.Get();
        if (prefab == nullptr) return;
        GameObject* made = Instantiate(*prefab, transform());
        if (made == nullptr) return;
        made->transform()->SetLocalScale(Vector3::zero());
        made->transform()->SetPosition(image()->position());
        if (auto* text = made->GetComponent<TextMesh>()) {
          text->text = "+" + NumberText::ToText(count);
          text->fontSize = ADD_SCORE_FONT_SIZE;
        }
        Destroy(made, ADD_SCORE_LIFETIME);
      },
      ADD_SCORE_DELAY);
}

}  // namespace sixths
