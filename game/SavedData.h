// The records of a saved board: the two turns and, per slot in ring order, the pieces lying there in
// placement order. MainController builds one at quit and restores from one at start-up;
// SavedDataCodec turns them into the stored JSON text and back.
#pragma once

#include <cstdint>
#include <vector>

#include "game/SliceType.h"
#include "game/Turn.h"

namespace sixths {

// One piece lying in a slot.
struct SliceData {
  SliceType type = SliceType::Slice1;
  std::int32_t angle = 0;

  friend bool operator==(const SliceData&, const SliceData&) = default;
};

// The pieces of one slot, in the order they were placed.
struct SlotData {
  std::vector<SliceData> sliceDatas;

  friend bool operator==(const SlotData&, const SlotData&) = default;
};

struct SavedData {
  Turn currentTurn;
  Turn nextTurn;
  // One entry per slot in ring order; a stored board always has six.
  std::vector<SlotData> slotDatas;

  friend bool operator==(const SavedData&, const SavedData&) = default;
};

}  // namespace sixths
