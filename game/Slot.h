// One round slot of the ring: its six positions, the pieces lying in it, the tap that drops the
// current piece in (or bounces it back), and the clearing of a full slot with its two neighbours.
// MainController holds the six slots in ring order; the input layer calls OnTap.
#pragma once

#include <array>
#include <vector>

#include "game/SavedData.h"
#include "game/SlotState.h"
#include "game/Turn.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/ITapHandler.h"

namespace sixths {

class Animator;
class GameObject;
class MainController;
class Slice;
class Transform;

class Slot : public Behaviour, public ITapHandler {
 public:
  // The current piece's flight into the slot.
  static constexpr float FLIGHT_TIME = 0.2f;
  // A piece that does not fit spins once at the centre before the next tap is taken.
  static constexpr float BOUNCE_TIME = 0.35f;
  static constexpr float BOUNCE_TURN_DEGREES = 360.f;
  // Explosion effects live this long.
  static constexpr float EXPLOSION_LIFETIME = 0.5f;
  // The clearing count appears this long after the clearing, and lives this long.
  static constexpr float ADD_SCORE_DELAY = 0.3f;
  static constexpr float ADD_SCORE_LIFETIME = 2.f;
  static constexpr int ADD_SCORE_FONT_SIZE = 100;
  // Game seconds from a clearing landing to its review check.
  static constexpr float REVIEW_CHECK_DELAY = 1.f;
  static constexpr const char* CLICK_TRIGGER = "onClick";

  // A placement is in progress somewhere on the board: from an accepted tap until the piece has
  // landed or bounced back. Shared by all slots.
  static inline bool isLocked = false;

  // Template of the floating "+N" count shown when the slot clears (a TextMesh).
  Ref<GameObject> addScorePrefab;
  // The slot's animator, looked up on its own object when the slot starts.
  Ref<Animator> anim;
  // The positions; `state.isFilled[p]` is true when a piece covers position p.
  SlotState state;
  // The pieces lying in the slot, in placement order.
  std::vector<Ref<GameObject>> slices;

  Slot() = default;

  [[nodiscard]] bool HasMove(const Turn& turn) const { return state.HasMove(turn); }
  [[nodiscard]] bool IsFull() const { return state.IsFull(); }
  [[nodiscard]] const std::array<bool, SLOT_POSITIONS>& isFilled() const { return state.isFilled; }

  // The tap handler: drops the current piece into this slot when nothing else is placing, the
  // player has a move and a piece exists; otherwise ignores the tap.
  void OnTap() override;

  // When the slot is full: the counts, then the explosions of this slot, the next and the previous
  // one on the ring; asks for the hint screen when a neighbour held a piece. Returns whether the
  // slot was full.
  bool CheckExplosion();
  // One explosion effect per filled position, then Clear. Returns whether any position was filled.
  bool Explode();
  // Every position empty and every piece destroyed, without effects.
  void Clear();
  // Lays out saved pieces as they were: no clearing, no check.
  void SetData(const std::vector<SliceData>& sliceDatas);
  // Gives every piece lying in the slot the look.
  void SetSliceSprite(const Sprite& sprite);
  // The "+N" count of pieces lying here now, shown ADD_SCORE_DELAY later; nothing when empty.
  void AddScoreEffect();

  // The slot's image (its first child): pieces lie under it; its children mark the six positions.
  [[nodiscard]] Transform* image() const;
  // This slot's place in MainController's ring, or -1 when it is not part of it.
  [[nodiscard]] int RingIndex() const;

 protected:
  void Start() override;

 private:
  // What one accepted tap placed: kept by the delayed landing or bounce.
  struct Placement {
    Ref<Slice> piece;
    int isAdded = 0;
    // The controller's game when the tap was taken; a new game since means the piece is gone.
    unsigned game = 0;
  };

  void Landing(const Placement& placement);
  void BounceBack(const Placement& placement);
};

}  // namespace sixths
