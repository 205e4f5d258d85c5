// Feeds arbitrary text to the saved-board parser: it must never crash, and whatever it accepts must
// be a board within the rules that writes back to text which parses to the same board.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/SavedDataCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = SavedDataCodec::Parse(text);
  if (!parsed.data) return 0;
  const SavedData& board = *parsed.data;
  if (board.slotDatas.size() != SavedDataCodec::SLOT_COUNT) std::abort();
  for (const auto& slot : board.slotDatas) {
    for (const auto& piece : slot.sliceDatas) {
      if (!IsWithinSlot(piece.type, piece.angle)) std::abort();
    }
  }
  const auto again = SavedDataCodec::Parse(SavedDataCodec::ToJson(board));
  if (!again.data || !(*again.data == board)) std::abort();
  return 0;
}
