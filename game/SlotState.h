// The six positions of one slot and the rules on them: the fit test, marking a piece's sixths and
// emptying. Slot (the scene component) keeps one as its `isFilled`; the rules are here so they can be
// tested and used without any scene.
#pragma once

#include <array>

#include "game/SliceType.h"
#include "game/Turn.h"

namespace sixths {

class SlotState {
 public:
  // True when the piece stays within positions 0 to 5 and every position it covers is empty.
  // A negative angle never fits.
  [[nodiscard]] bool HasMove(const Turn& turn) const;

  // Marks the positions the piece covers; a position beyond 5 is never marked, so a record naming
  // one marks only what lies inside the slot.
  void Mark(SliceType type, int angle);

  [[nodiscard]] bool IsFull() const;
  [[nodiscard]] bool IsEmpty() const;
  [[nodiscard]] bool IsFilled(int position) const { return isFilled[static_cast<std::size_t>(position)]; }

  // Every position empty again.
  void Clear() { isFilled = {}; }

  std::array<bool, SLOT_POSITIONS> isFilled{};
};

}  // namespace sixths
