#include "game/TurnGenerator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"

namespace sixths {

Turn TurnGenerator::GetNewTurn(const HasMoveFn& hasMove) {
  std::array<int, CANDIDATE_COUNT> candidates{};
  for (int k = 0; k < CANDIDATE_COUNT; ++k) candidates[static_cast<std::size_t>(k)] = k;
  for (int k = 0; k < CANDIDATE_COUNT; ++k) {
    const int other = random_->Range(0, CANDIDATE_COUNT);
    std::swap(candidates[static_cast<std::size_t>(k)], candidates[static_cast<std::size_t>(other)]);
  }

  const float roll = random_->Value();
  if (Debug::LogsNormalLines()) Debug::Log(std::string(ROLL_LOG_PREFIX) + NumberText::ToText(roll));

  auto firstFitting = [&](SliceType type, Turn& found) {
    for (int angle : candidates) {
      const Turn turn{type, angle};
      if (hasMove(turn)) {
        found = turn;
        return true;
      }
    }
    return false;
  };

  Turn turn;
  if (roll > SLICE3_ROLL) {
    if (firstFitting(SliceType::Slice3, turn)) {
      SubmitSlice(turn.type, turn.angle);
      return turn;
    }
  } else if (roll <= SLICE2_ROLL_MAX && roll > SLICE2_ROLL_MIN) {
    if (firstFitting(SliceType::Slice2, turn)) {
      SubmitSlice(turn.type, turn.angle);
      return turn;
    }
  }

  int angle = random_->Range(0, SLOT_POSITIONS);
  if (!CheckSlice(angle)) angle = GetOtherSliceAngle(angle);
  SubmitSlice(SliceType::Slice1, angle);
  return Turn{SliceType::Slice1, angle};
}

void TurnGenerator::SubmitSlice(SliceType type, int angle) {
  // Dropping the oldest entry before adding keeps the memory at two pieces.
  if (static_cast<int>(_sliceSequence.size()) >= SLICE_CHECK_COUNT) {
    _sliceSequence.erase(_sliceSequence.begin());
  }
  Covered covered;
  covered.count = SliceSize(type);
  for (int i = 0; i < covered.count; ++i) covered.positions[static_cast<std::size_t>(i)] = angle + i;
  _sliceSequence.push_back(covered);
}

bool TurnGenerator::CheckSlice(int angle) const {
  int count = 0;
  for (const Covered& covered : _sliceSequence) {
    // Only the first `count` entries are read; the unused ones hold 0 and would pass for position
    // 0. After pieces covering {2, 3} and {3}, angle 3 counts 2 and fails, while 2 counts 1 and
    // passes.
    count += static_cast<int>(std::count(covered.positions.begin(),
                                         covered.positions.begin() + covered.count, angle));
  }
  return count < SLICE_CHECK_COUNT;
}

int TurnGenerator::GetOtherSliceAngle(int angle) {
  if (CheckSlice(angle)) return angle;
  int drawn = angle;
  for (int draw = 0; draw < OTHER_ANGLE_DRAWS; ++draw) {
    drawn = random_->Range(0, SLOT_POSITIONS);
    if (CheckSlice(drawn)) return drawn;
  }
  return drawn;
}

}  // namespace sixths
