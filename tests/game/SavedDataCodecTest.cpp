/*
 * Checks that a board survives the trip through JSON and that damaged text is handled at two
 * levels. A text whose overall shape is wrong yields an error and no board, while a bad piece or
 * turn inside a well-formed board is dropped and named, and the rest is kept. The tests build
 * boards either as structs or by joining text fragments, pass them through ToJson and Parse, and
 * look at four results: data, error, dropped and the two turn flags. The fragments are shared, so
 * a change to one of them reaches several tests.
 */
#include <gtest/gtest.h>

#include "game/SavedDataCodec.h"

namespace sixths {
namespace {

// Compared with the writer's output as a whole string, so member order, the lack of spaces and the
// empty slots are part of the expectation. A harmless-looking reordering in the writer fails the
// test.
constexpr const char* EXAMPLE_TEXT =
    R"({"currentTurn":{"type":1,"angle":1},"nextTurn":{"type":0,"angle":4},"slotDatas":[)"
    R"({"sliceDatas":[{"type":0,"angle":2}]},{"sliceDatas":[]},{"sliceDatas":[]},)"
    R"({"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]}]})";

// The same board as the text above, built by hand. Kinds are written as their numbers, so Slice2
// at angle 1 must become "type":1,"angle":1, and the five slots left untouched must still appear
// as empty lists.
SavedData ExampleBoard() {
  SavedData data;
  data.currentTurn = {SliceType::Slice2, 1};
  data.nextTurn = {SliceType::Slice1, 4};
  data.slotDatas.resize(6);
  data.slotDatas[0].sliceDatas.push_back({SliceType::Slice1, 2});
  return data;
}

TEST(SavedDataCodecTest, ExampleBoardIsWrittenByteForByteAndReadBack) {
  EXPECT_EQ(SavedDataCodec::ToJson(ExampleBoard()), EXAMPLE_TEXT);
  const auto parsed = SavedDataCodec::Parse(EXAMPLE_TEXT);
  // ASSERT rather than EXPECT, because the next check dereferences data; the parser's error is
  // printed when there is none.
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(*parsed.data, ExampleBoard());
}

TEST(SavedDataCodecTest, FullerBoardRoundTrips) {
  SavedData data;
  data.currentTurn = {SliceType::Slice3, 3};
  data.nextTurn = {SliceType::Slice1, 5};
  data.slotDatas.resize(6);
  // The pieces are deliberately not in position order and touch without overlapping: Slice3 at 0
  // covers 0 to 2, then 5 and 3 are taken singly, leaving 4 free.
  data.slotDatas[2].sliceDatas = {{SliceType::Slice3, 0}, {SliceType::Slice1, 5}, {SliceType::Slice1, 3}};
  data.slotDatas[5].sliceDatas = {{SliceType::Slice2, 4}};
  const auto parsed = SavedDataCodec::Parse(SavedDataCodec::ToJson(data));
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(*parsed.data, data);
}

TEST(SavedDataCodecTest, ReadsOtherSpellingsOfAValidBoard) {
  const char* rows[] = {
      // Spaces and line breaks, members in another order, unknown members.
      "{ \"slotDatas\" : [ {\"sliceDatas\":[]}, {\"sliceDatas\":[]}, {\"sliceDatas\":[]},\n"
      "{\"sliceDatas\":[]}, {\"sliceDatas\":[]}, {\"sliceDatas\":[{\"angle\":5,\"type\":0}]} ],\n"
      " \"nextTurn\":{\"angle\":0,\"type\":2}, \"currentTurn\":{\"type\":0,\"angle\":0}, \"x\":1 }",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    const auto parsed = SavedDataCodec::Parse(text);
    ASSERT_TRUE(parsed.data) << parsed.error;
    EXPECT_EQ(parsed.data->nextTurn, (Turn{SliceType::Slice3, 0}));
    // The one piece of the last slot is written angle first, so finding it here shows that members
    // are read by name and that slots keep their order.
    EXPECT_EQ(parsed.data->slotDatas[5].sliceDatas.at(0), (SliceData{SliceType::Slice1, 5}));
  }
}

// Five empty slots without the enclosing brackets. A valid board needs six, so a test puts its own
// slot in front: 1 + 5 = 6. Used alone it gives the five-slot error case, and with two in front
// the seven-slot one.
const std::string SLOTS5 =
    R"({"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]})";
// Both turns are valid here, so a row built on this text can fail through its slots alone. The
// outer braces are left to the caller.
const std::string TURNS = R"("currentTurn":{"type":0,"angle":0},"nextTurn":{"type":0,"angle":0})";

// A refusal has three signs together: no data, a non-empty error and an empty dropped list.
// Nothing may be listed as dropped when there is no board it could have been dropped from.
TEST(SavedDataCodecTest, RefusesTextsThatAreNotABoard) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"empty text", ""},
      {"not JSON", "saved"},
      {"cut short", std::string(EXAMPLE_TEXT).substr(0, 60)},
      {"trailing garbage", std::string(EXAMPLE_TEXT) + "x"},
      {"a list", "[]"},
      {"null", "null"},
      {"five slots", "{" + TURNS + R"(,"slotDatas":[)" + SLOTS5 + "]}"},
      {"seven slots", "{" + TURNS + R"(,"slotDatas":[{"sliceDatas":[]},{"sliceDatas":[]},)" + SLOTS5 + "]}"},
      {"slotDatas missing", "{" + TURNS + "}"},
      {"slot entry not an object", "{" + TURNS + R"(,"slotDatas":[1,)" + SLOTS5 + "]}"},
      {"slot without pieces", "{" + TURNS + R"(,"slotDatas":[{},)" + SLOTS5 + "]}"},
      {"next turn missing", R"({"currentTurn":{"type":0,"angle":0},"slotDatas":[{"sliceDatas":[]},)" + SLOTS5 + "]}"},
      // A bad turn before a missing list: still no board, and nothing reported as dropped.
      {"bad turn and no slots", R"({"currentTurn":{"type":9,"angle":0},"nextTurn":{"type":0,"angle":0}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parsed = SavedDataCodec::Parse(row.text);
    EXPECT_FALSE(parsed.data);
    EXPECT_FALSE(parsed.error.empty());
    EXPECT_TRUE(parsed.dropped.empty());
  }
}

// Slot 0 holds a good Slice1 at 0, then the row's piece, then a good Slice1 at 5: only the row's
// piece goes, and it is named.
TEST(SavedDataCodecTest, DropsOnlyThePiecesThatDoNotFit) {
  struct Row {
    const char* name;
    const char* piece;
    const char* reason;
  };
  // Position limits depend on the piece's width: Slice2 at 5 would need 5 and 6, Slice3 at 4 would
  // need 4 to 6. The two huge angles guard against narrowing: 4294967296 is 2^32 and would wrap to
  // 0 in 32 bits, a position that looks valid. They are therefore reported as not being usable
  // integers, not as out of range.
  const Row rows[] = {
      {"kind 3", R"({"type":3,"angle":1})", "slot 0 piece 1 has a kind out of range"},
      {"kind -1", R"({"type":-1,"angle":1})", "slot 0 piece 1 has a kind out of range"},
      {"Slice2 at 5", R"({"type":1,"angle":5})", "slot 0 piece 1 does not stay within positions 0 to 5"},
      {"Slice3 at 4", R"({"type":2,"angle":4})", "slot 0 piece 1 does not stay within positions 0 to 5"},
      {"Slice1 at 6", R"({"type":0,"angle":6})", "slot 0 piece 1 does not stay within positions 0 to 5"},
      {"negative angle", R"({"type":0,"angle":-1})", "slot 0 piece 1 does not stay within positions 0 to 5"},
      {"angle beyond 32 bits", R"({"type":0,"angle":4294967296})", "slot 0 piece 1 lacks an integer type or angle"},
      {"huge unsigned angle", R"({"type":0,"angle":18446744073709551615})", "slot 0 piece 1 lacks an integer type or angle"},
      {"kind as text", R"({"type":"0","angle":1})", "slot 0 piece 1 lacks an integer type or angle"},
      {"kind as fraction", R"({"type":0.5,"angle":1})", "slot 0 piece 1 lacks an integer type or angle"},
      {"angle missing", R"({"type":0})", "slot 0 piece 1 lacks an integer type or angle"},
      {"piece not an object", "0", "slot 0 piece 1 is not an object"},
      {"over the first piece", R"({"type":1,"angle":0})", "slot 0 piece 1 covers a position an earlier piece of its slot covers"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's piece becomes index 1, which is why the expected reasons say "piece 1". The good
    // piece after it proves that reading goes on past the bad one.
    const std::string text = "{" + TURNS + R"(,"slotDatas":[{"sliceDatas":[{"type":0,"angle":0},)" + row.piece +
                             R"(,{"type":0,"angle":5}]},)" + SLOTS5 + "]}";
    const auto parsed = SavedDataCodec::Parse(text);
    ASSERT_TRUE(parsed.data) << parsed.error;
    EXPECT_EQ(parsed.data->slotDatas[0].sliceDatas,
              (std::vector<SliceData>{{SliceType::Slice1, 0}, {SliceType::Slice1, 5}}));
    // Exact equality also proves that one bad piece gives one reason, even where it breaks several
    // rules.
    EXPECT_EQ(parsed.dropped, std::vector<std::string>{row.reason});
    EXPECT_FALSE(parsed.currentTurnDropped);
    EXPECT_FALSE(parsed.nextTurnDropped);
  }
}

TEST(SavedDataCodecTest, AnUnreadableTurnIsDroppedAndFlagged) {
  // Slice3 at 5 would cover 5 to 7, and the next turn is a list instead of an object. Both turns
  // are lost, yet the board and its Slice2 at 2 remain.
  const std::string text = R"({"currentTurn":{"type":2,"angle":5},"nextTurn":[],"slotDatas":[{"sliceDatas":[{"type":1,"angle":2}]},)" +
                           SLOTS5 + "]}";
  const auto parsed = SavedDataCodec::Parse(text);
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_TRUE(parsed.currentTurnDropped);
  EXPECT_TRUE(parsed.nextTurnDropped);
  // The reasons are expected with the current turn first.
  EXPECT_EQ(parsed.dropped, (std::vector<std::string>{"currentTurn does not stay within positions 0 to 5",
                                                      "nextTurn is not an object"}));
  EXPECT_EQ(parsed.data->slotDatas[0].sliceDatas, (std::vector<SliceData>{{SliceType::Slice2, 2}}));
}

}  // namespace
}  // namespace sixths
