#include <gtest/gtest.h>

#include "game/SavedDataCodec.h"

namespace sixths {
namespace {

constexpr const char* EXAMPLE_TEXT =
    R"({"currentTurn":{"type":1,"angle":1},"nextTurn":{"type":0,"angle":4},"slotDatas":[)"
    R"({"sliceDatas":[{"type":0,"angle":2}]},{"sliceDatas":[]},{"sliceDatas":[]},)"
    R"({"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]}]})";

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
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(*parsed.data, ExampleBoard());
}

TEST(SavedDataCodecTest, FullerBoardRoundTrips) {
  SavedData data;
  data.currentTurn = {SliceType::Slice3, 3};
  data.nextTurn = {SliceType::Slice1, 5};
  data.slotDatas.resize(6);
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
    EXPECT_EQ(parsed.data->slotDatas[5].sliceDatas.at(0), (SliceData{SliceType::Slice1, 5}));
  }
}

TEST(SavedDataCodecTest, RefusesWhatThisGameCouldNotHaveWritten) {
  const std::string slots5 = R"({"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]},{"sliceDatas":[]})";
  const std::string turns = R"("currentTurn":{"type":0,"angle":0},"nextTurn":{"type":0,"angle":0})";
  auto withSlot0 = [&](const std::string& pieces) {
    return "{" + turns + R"(,"slotDatas":[{"sliceDatas":[)" + pieces + "]}," + slots5 + "]}";
  };
  auto withCurrent = [&](const std::string& turn) {
    return R"({"currentTurn":)" + turn + R"(,"nextTurn":{"type":0,"angle":0},"slotDatas":[{"sliceDatas":[]},)" +
           slots5 + "]}";
  };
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
      {"five slots", "{" + turns + R"(,"slotDatas":[)" + slots5 + "]}"},
      {"seven slots", "{" + turns + R"(,"slotDatas":[{"sliceDatas":[]},{"sliceDatas":[]},)" + slots5 + "]}"},
      {"slotDatas missing", "{" + turns + "}"},
      {"slot entry not an object", "{" + turns + R"(,"slotDatas":[1,)" + slots5 + "]}"},
      {"slot without pieces", "{" + turns + R"(,"slotDatas":[{},)" + slots5 + "]}"},
      {"kind 3", withSlot0(R"({"type":3,"angle":0})")},
      {"kind -1", withSlot0(R"({"type":-1,"angle":0})")},
      {"Slice2 at 5", withSlot0(R"({"type":1,"angle":5})")},
      {"Slice3 at 4", withSlot0(R"({"type":2,"angle":4})")},
      {"Slice1 at 6", withSlot0(R"({"type":0,"angle":6})")},
      {"negative angle", withSlot0(R"({"type":0,"angle":-1})")},
      {"angle beyond 32 bits", withSlot0(R"({"type":0,"angle":4294967296})")},
      {"huge unsigned angle", withSlot0(R"({"type":0,"angle":18446744073709551615})")},
      {"kind as text", withSlot0(R"({"type":"0","angle":0})")},
      {"kind as fraction", withSlot0(R"({"type":0.5,"angle":0})")},
      {"angle missing", withSlot0(R"({"type":0})")},
      {"piece not an object", withSlot0("0")},
      {"current turn out of range", withCurrent(R"({"type":2,"angle":5})")},
      {"current turn not an object", withCurrent("[]")},
      {"next turn missing", R"({"currentTurn":{"type":0,"angle":0},"slotDatas":[{"sliceDatas":[]},)" + slots5 + "]}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parsed = SavedDataCodec::Parse(row.text);
    EXPECT_FALSE(parsed.data);
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
}  // namespace sixths
