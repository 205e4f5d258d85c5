// Feeds arbitrary text to the saved-board parser: it must never crash, and whatever it accepts must
// be a board within the rules that writes back to text which parses to the same board. Besides the
// raw input, each input also edits a valid board text (bytes spliced in at a chosen place), so the
// deeper checks are reached without a corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/SavedDataCodec.h"

namespace {

constexpr std::string_view VALID_BOARD =
    R"({"currentTurn":{"type":1,"angle":1},"nextTurn":{"type":0,"angle":4},"slotDatas":[)"
    R"({"sliceDatas":[{"type":0,"angle":2},{"type":2,"angle":3}]},{"sliceDatas":[]},{"sliceDatas":[]},)"
    R"({"sliceDatas":[{"type":1,"angle":4}]},{"sliceDatas":[]},{"sliceDatas":[]}]})";

void Check(std::string_view text) {
  using namespace sixths;
  const auto parsed = SavedDataCodec::Parse(text);
  if (!parsed.data) return;
  const SavedData& board = *parsed.data;
  if (board.slotDatas.size() != SavedDataCodec::SLOT_COUNT) std::abort();
  if (!IsWithinSlot(board.currentTurn.type, board.currentTurn.angle)) std::abort();
  if (!IsWithinSlot(board.nextTurn.type, board.nextTurn.angle)) std::abort();
  for (const auto& slot : board.slotDatas) {
    // The pieces kept in a slot never overlap.
    bool covered[SLOT_POSITIONS] = {};
    for (const auto& piece : slot.sliceDatas) {
      if (!IsWithinSlot(piece.type, piece.angle)) std::abort();
      for (int p = piece.angle; p < piece.angle + SliceSize(piece.type); ++p) {
        if (covered[p]) std::abort();
        covered[p] = true;
      }
    }
  }
  // What was kept is a whole board: written again, it reads back the same with nothing dropped.
  const auto again = SavedDataCodec::Parse(SavedDataCodec::ToJson(board));
  if (!again.data || !(*again.data == board) || !again.dropped.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(input);
  if (size >= 2) {
    // First byte: where to splice; second: how many bytes of the board to replace.
    std::string edited(VALID_BOARD);
    const std::size_t at = static_cast<std::uint8_t>(input[0]) % edited.size();
    const std::size_t cut = static_cast<std::uint8_t>(input[1]) % 8;
    edited.replace(at, cut, input.substr(2));
    Check(edited);
  }
  return 0;
}
