/*
 * Pins down the board's arithmetic with tables of inputs and expected results, without a scene or
 * frames. A slot is six positions, 0 to 5; a piece covers as many neighbouring positions as its
 * kind's number, starting at its angle, and this drives the fit, marking and full-slot checks. The
 * remaining tests cover which slots follow an explosion around the ring and how the score goal
 * grows with the level.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/LevelGoal.h"
#include "game/Ring.h"
#include "game/SlotState.h"

namespace sixths {
namespace {

SlotState WithFilled(std::initializer_list<int> positions) {
  SlotState state;
  // The cast turns a negative position into a huge index, and std::array's operator[] needs one
  // within the array, so pass only 0 to 5.
  for (int p : positions) state.isFilled[static_cast<std::size_t>(p)] = true;
  return state;
}

TEST(SlotStateTest, FitByKindAndAngle) {
  struct Row {
    // An initializer_list does not own its numbers; they live as long as the rows array, so a Row
    // must not be kept beyond it.
    std::initializer_list<int> filled;
    SliceType type;
    int angle;
    bool fits;
  };
  const Row rows[] = {
      // An empty slot takes a Slice1 anywhere, a Slice2 at 0..4 and a Slice3 at 0..3.
      {{}, SliceType::Slice1, 0, true},  {{}, SliceType::Slice1, 5, true},
      {{}, SliceType::Slice2, 0, true},  {{}, SliceType::Slice2, 4, true},
      {{}, SliceType::Slice2, 5, false}, {{}, SliceType::Slice3, 0, true},
      {{}, SliceType::Slice3, 3, true},  {{}, SliceType::Slice3, 4, false},
      {{}, SliceType::Slice3, 5, false}, {{}, SliceType::Slice1, 6, false},
      {{}, SliceType::Slice1, -1, false},
      // Any covered position that is filled refuses the piece.
      {{2}, SliceType::Slice1, 2, false}, {{2}, SliceType::Slice1, 3, true},
      {{2}, SliceType::Slice2, 1, false}, {{2}, SliceType::Slice2, 3, true},
      {{3}, SliceType::Slice3, 1, false}, {{0, 1, 2}, SliceType::Slice3, 3, true},
      {{0, 1, 2, 3, 4}, SliceType::Slice1, 5, true}, {{0, 1, 2, 3, 4}, SliceType::Slice2, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("filled {} kind {} angle {}", fmt::join(row.filled, ","),
                             static_cast<int>(row.type), row.angle));
    // A Slice2 at angle 1 covers 1 and 2, so a filled 2 refuses it, while at angle 3 it covers 3
    // and 4 and fits.
    EXPECT_EQ(WithFilled(row.filled).HasMove(Turn{row.type, row.angle}), row.fits);
  }
}

TEST(SlotStateTest, MarkingCoversExactlyThePiecesPositionsAndNeverBeyondFive) {
  struct Row {
    SliceType type;
    int angle;
    std::array<bool, 6> expected;
  };
  const Row rows[] = {
      {SliceType::Slice1, 2, {false, false, true, false, false, false}},
      {SliceType::Slice2, 4, {false, false, false, false, true, true}},
      {SliceType::Slice3, 0, {true, true, true, false, false, false}},
      // A restored record naming a position beyond 5 marks only what lies in the slot.
      {SliceType::Slice2, 5, {false, false, false, false, false, true}},
      {SliceType::Slice3, 4, {false, false, false, false, true, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("kind {} angle {}", static_cast<int>(row.type), row.angle));
    SlotState state;
    state.Mark(row.type, row.angle);
    // Comparing the whole array also catches a position marked by mistake, not just one left out.
    EXPECT_EQ(state.isFilled, row.expected);
  }
}

TEST(SlotStateTest, FullEmptyAndClear) {
  SlotState state;
  EXPECT_TRUE(state.IsEmpty());
  // Slice3 at 0 covers 0 to 2 and Slice2 at 3 covers 3 and 4, which leaves only 5 open; the Slice1
  // then fills it.
  state.Mark(SliceType::Slice3, 0);
  state.Mark(SliceType::Slice2, 3);
  EXPECT_FALSE(state.IsFull());
  state.Mark(SliceType::Slice1, 5);
  EXPECT_TRUE(state.IsFull());
  state.Clear();
  EXPECT_TRUE(state.IsEmpty());
}

TEST(RingTest, ExplosionOrderWrapsAround) {
  struct Row {
    int slot;
    std::array<int, 3> order;
  };
  // The order is the slot itself, the next one, then the previous one, modulo 6: slot 5 gives 5,
  // 0, 4.
  const Row rows[] = {{0, {0, 1, 5}}, {1, {1, 2, 0}}, {2, {2, 3, 1}},
                      {3, {3, 4, 2}}, {4, {4, 5, 3}}, {5, {5, 0, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("slot {}", row.slot));
    EXPECT_EQ(Ring::ExplosionOrder(row.slot), row.order);
  }
}

TEST(LevelGoalTest, GrowsByOnePointTwoInSinglePrecision) {
  struct Row {
    int baseScore;
    int level;
    int goal;
  };
  // Level 1 is the base itself and each further level multiplies by 1.2, with the fraction dropped
  // at the end: 100 at level 4 is 172.8, so 172, and at level 5 it is 207.36, so 207.
  const Row rows[] = {
      {100, 1, 100}, {100, 2, 120}, {100, 3, 144}, {100, 4, 172}, {100, 5, 207},
      {100, 10, 515}, {50, 4, 86}, {1, 1, 1},
      // Double precision would give one less at these levels.
      {100, 40, 122481}, {100, 49, 631976}, {27, 32, 7691},
      // Far levels saturate instead of wrapping to a goal every score reaches.
      {100, 200, 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("base {} level {}", row.baseScore, row.level));
    EXPECT_EQ(LevelGoal::For(row.baseScore, row.level), row.goal);
  }
}

}  // namespace
}  // namespace sixths
