// The kinds of piece a turn can offer and how many sixths each covers. Everything that reasons about
// pieces (fit test, generator, saved board, views) goes through SliceSize so the rule lives once.
#pragma once

#include <cstdint>

namespace sixths {

// Stored as its integer value in the saved board, so the values are fixed.
enum class SliceType : std::int32_t { Slice1 = 0, Slice2 = 1, Slice3 = 2 };

// Number of piece kinds; the piece templates are indexed by kind.
inline constexpr int SLICE_TYPE_COUNT = 3;
// Positions (sixths) of one slot, 0 to 5; positions never wrap.
inline constexpr int SLOT_POSITIONS = 6;
inline constexpr int LAST_POSITION = SLOT_POSITIONS - 1;

// The number of sixths a piece of this kind covers: its value plus one.
[[nodiscard]] constexpr int SliceSize(SliceType type) { return static_cast<int>(type) + 1; }

// True when a piece of this kind at this angle stays within positions 0 to 5.
[[nodiscard]] constexpr bool IsWithinSlot(SliceType type, int angle) {
  return angle >= 0 && angle + SliceSize(type) - 1 <= LAST_POSITION;
}

// True for the integer values 0, 1 and 2.
[[nodiscard]] constexpr bool IsSliceType(std::int64_t value) {
  return value >= 0 && value < SLICE_TYPE_COUNT;
}

}  // namespace sixths
