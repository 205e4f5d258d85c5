/*
 * Applies the fit and fill rules to a slot's array of six flags.
 */
#include "game/SlotState.h"

#include <algorithm>

namespace sixths {

bool SlotState::HasMove(const Turn& turn) const {
  // Must precede the loop, as IsFilled indexes the array without a range check.
  if (!IsWithinSlot(turn.type, turn.angle)) return false;
  const int last = turn.angle + SliceSize(turn.type) - 1;
  for (int position = turn.angle; position <= last; ++position) {
    if (IsFilled(position)) return false;
  }
  return true;
}

void SlotState::Mark(SliceType type, int angle) {
  // A three-sixth piece at angle 4 would end at 6; clamped to 5, it marks 4 and 5.
  const int last = std::min(angle + SliceSize(type) - 1, LAST_POSITION);
  for (int position = std::max(angle, 0); position <= last; ++position) {
    isFilled[static_cast<std::size_t>(position)] = true;
  }
}

bool SlotState::IsFull() const {
  return std::all_of(isFilled.begin(), isFilled.end(), [](bool filled) { return filled; });
}

bool SlotState::IsEmpty() const {
  return std::none_of(isFilled.begin(), isFilled.end(), [](bool filled) { return filled; });
}

}  // namespace sixths
