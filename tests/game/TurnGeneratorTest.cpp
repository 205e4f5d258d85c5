/*
 * Feeds the turn generator scripted draws in place of chance, so the piece it deals can be worked
 * out by hand. The script for a new turn holds five shuffle draws, one roll that picks the kind
 * and, when a single sixth results, the draws for its angle. A predicate passed to GetNewTurn says
 * which turns fit the board. Exhausted() at the end shows that the generator took no fewer draws
 * than scripted. The memory of the last two pieces is filled through SubmitSlice or by dealing
 * itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include <fmt/format.h>

#include "game/SlotState.h"
#include "game/TurnGenerator.h"
#include "platform/engine/Debug.h"
#include "tests/game/ScriptedRandom.h"

namespace sixths {
namespace {

// Shuffle draws that leave the candidates in the order 0, 1, 2, 3, 4.
constexpr std::initializer_list<int> KEEP_ORDER = {0, 1, 2, 3, 4};

// Rejects no turn, so the roll and the scripted draws alone decide the result.
bool AnyFits(const Turn&) { return true; }

TEST(TurnGeneratorTest, RollThresholdsChooseTheKind) {
  struct Row {
    float roll;
    SliceType expected;
  };
  // The kind does not grow steadily with the roll: 0.995 gives a Slice3, 0.99 and 0.985 give a
  // Slice1, 0.98 and 0.97 give a Slice2, and 0.96 is a Slice1 again. The rows sit on and beside
  // the limits, so changing a strict comparison to an inclusive one shows up here.
  const Row rows[] = {
      {1.0f, SliceType::Slice3},   {0.995f, SliceType::Slice3}, {0.99f, SliceType::Slice1},
      {0.985f, SliceType::Slice1}, {0.98f, SliceType::Slice2},  {0.97f, SliceType::Slice2},
      {0.96f, SliceType::Slice1},  {0.5f, SliceType::Slice1},   {0.0f, SliceType::Slice1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("roll {}", row.roll));
    ScriptedRandom random;
    random.Ints(KEEP_ORDER).Values({row.roll});
    // Only a single sixth draws its angle separately. A larger piece takes its angle from the
    // shuffled candidates, so an extra draw scripted for it would stay unused and fail the
    // Exhausted() check.
    if (row.expected == SliceType::Slice1) random.Ints({4});
    TurnGenerator generator(random);
    const Turn turn = generator.GetNewTurn(AnyFits);
    EXPECT_EQ(turn.type, row.expected);
    EXPECT_TRUE(random.Exhausted());
  }
}

TEST(TurnGeneratorTest, LargerPieceTakesTheFirstShuffledCandidateThatFitsSomewhere) {
  // Draws of 0 at every step turn 0,1,2,3,4 into 4,0,1,2,3.
  struct Row {
    float roll;
    SliceType type;
    std::initializer_list<int> slotFilled;
    int expectedAngle;
  };
  // A piece covers its angle and the positions after it. With 0 filled, a Slice3 at 0 (0, 1, 2) is
  // blocked and 1 (1, 2, 3) is taken. With 5 filled, a Slice2 at 4 (4, 5) is blocked and the next
  // candidate, 0, is taken.
  const Row rows[] = {
      // Candidate 4 never takes a Slice3; 0 is the next candidate.
      {0.995f, SliceType::Slice3, {}, 0},
      {0.995f, SliceType::Slice3, {0}, 1},
      {0.97f, SliceType::Slice2, {}, 4},
      {0.97f, SliceType::Slice2, {5}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("roll {} filled {}", row.roll, fmt::join(row.slotFilled, ",")));
    ScriptedRandom random;
    random.Ints({0, 0, 0, 0, 0}).Values({row.roll});
    SlotState slot;
    for (int p : row.slotFilled) slot.isFilled[static_cast<std::size_t>(p)] = true;
    TurnGenerator generator(random);
    const Turn turn = generator.GetNewTurn([&](const Turn& t) { return slot.HasMove(t); });
    EXPECT_EQ(turn, (Turn{row.type, row.expectedAngle}));
    // GetNewTurn records the larger piece in the memory by itself; nothing here calls SubmitSlice.
    ASSERT_EQ(generator.SliceSequence().size(), 1u);
    EXPECT_EQ(generator.SliceSequence()[0].count, SliceSize(row.type));
  }
}

TEST(TurnGeneratorTest, LargerPieceThatFitsNowhereFallsBackToASingleSixth) {
  struct Row {
    float roll;
  };
  // Above 0.99 a Slice3 that fits nowhere never tries a Slice2 instead.
  const Row rows[] = {{0.995f}, {0.97f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("roll {}", row.roll));
    ScriptedRandom random;
    // The 2 is the angle of the fallback sixth. One roll is enough, because falling back does not
    // roll again.
    random.Ints(KEEP_ORDER).Values({row.roll}).Ints({2});
    TurnGenerator generator(random);
    const Turn turn = generator.GetNewTurn([](const Turn& t) { return t.type == SliceType::Slice1; });
    EXPECT_EQ(turn, (Turn{SliceType::Slice1, 2}));
    EXPECT_TRUE(random.Exhausted());
  }
}

// The predicate cannot veto a single sixth, so GetNewTurn has a turn to return even on a board
// with no move left.
TEST(TurnGeneratorTest, SingleSixthIsReturnedEvenWhenItFitsNowhere) {
  ScriptedRandom random;
  random.Ints(KEEP_ORDER).Values({0.1f}).Ints({5});
  TurnGenerator generator(random);
  EXPECT_EQ(generator.GetNewTurn([](const Turn&) { return false; }), (Turn{SliceType::Slice1, 5}));
}

TEST(TurnGeneratorTest, AvoidsAPositionBothPreviousPiecesCovered) {
  struct Row {
    const char* name;
    std::initializer_list<int> draws;  // the first draw, then GetOtherSliceAngle's draws
    int expected;
  };
  // Slice1 at 3 covers 3 and Slice2 at 2 covers 2 and 3, so only 3 is covered twice. The last row
  // has seven draws: the first one and six redraws, the sixth of which is accepted although it is
  // 3 again. That limit keeps the redrawing from going on forever.
  const Row rows[] = {
      {"first draw not doubly covered", {1}, 1},
      {"doubly covered draw is replaced", {3, 1}, 1},
      {"redraws skip every doubly covered position", {3, 3, 3, 0}, 0},
      {"sixth redraw is taken as it is", {3, 3, 3, 3, 3, 3, 3}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedRandom random;
    random.Ints(KEEP_ORDER).Values({0.5f}).Ints(row.draws);
    TurnGenerator generator(random);
    generator.SubmitSlice(SliceType::Slice1, 3);
    generator.SubmitSlice(SliceType::Slice2, 2);
    EXPECT_EQ(generator.GetNewTurn(AnyFits), (Turn{SliceType::Slice1, row.expected}));
    EXPECT_TRUE(random.Exhausted());
  }
}

TEST(TurnGeneratorTest, EmptyMemoryAcceptsEveryDraw) {
  for (int angle = 0; angle < SLOT_POSITIONS; ++angle) {
    SCOPED_TRACE(fmt::format("angle {}", angle));
    ScriptedRandom random;
    random.Ints(KEEP_ORDER).Values({0.5f}).Ints({angle});
    TurnGenerator generator(random);
    EXPECT_EQ(generator.GetNewTurn(AnyFits).angle, angle);
    EXPECT_TRUE(random.Exhausted());
  }
}

TEST(TurnGeneratorTest, MemoryKeepsTheLastTwoPiecesAndClears) {
  ScriptedRandom random;
  TurnGenerator generator(random);
  generator.SubmitSlice(SliceType::Slice1, 3);
  generator.SubmitSlice(SliceType::Slice1, 3);
  EXPECT_FALSE(generator.CheckSlice(3));
  generator.SubmitSlice(SliceType::Slice3, 0);  // forgets the first 3
  // Position 3 is now covered by one remembered piece only, and a position is refused just when
  // both cover it.
  EXPECT_TRUE(generator.CheckSlice(3));
  ASSERT_EQ(generator.SliceSequence().size(), 2u);
  // The memory runs from oldest to newest, so index 1 is the Slice3.
  const auto& newest = generator.SliceSequence()[1];
  EXPECT_EQ(newest.count, 3);
  EXPECT_EQ(newest.positions, (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(generator.GetOtherSliceAngle(3), 3);  // passes at once: no draw
  generator.Clear();
  EXPECT_TRUE(generator.SliceSequence().empty());
  EXPECT_TRUE(random.Exhausted());
}

TEST(TurnGeneratorTest, LogsEachRoll) {
  auto sink = std::make_shared<MemoryLogSink>();
  Debug::AddSink(sink);
  ScriptedRandom random;
  random.Ints(KEEP_ORDER).Values({0.25f}).Ints({0});
  TurnGenerator generator(random);
  (void)generator.GetNewTurn(AnyFits);
  Debug::RemoveSink(sink);
  // Comparing the whole list also proves that dealing a turn logs nothing besides the roll.
  EXPECT_EQ(sink->Lines(), std::vector<std::string>{"random roll = 0.25"});
}

}  // namespace
}  // namespace sixths
