// The stored text of a saved board: compact JSON with the members in record order, and the parser
// that reads it back. MainController writes it at quit and reads it at start-up. A text that is not a
// board at all comes back as an error ("no saved board"); a board with some bad pieces comes back
// without them, with the pieces it dropped named, so one bad record does not cost the whole board.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/SavedData.h"

namespace sixths {

class SavedDataCodec {
 public:
  // A stored board always has one slot entry per ring slot.
  static constexpr std::size_t SLOT_COUNT = 6;

  struct ParseResult {
    std::optional<SavedData> data;
    // Why the text was refused; empty when data is set.
    std::string error;
    // With data: each piece or turn left out, named with its reason ("slot 2 piece 0 has a kind out
    // of range"), in reading order. Empty for a board read whole.
    std::vector<std::string> dropped;
    // With data: the turn was unreadable and holds a default value; the caller deals a fresh one.
    bool currentTurnDropped = false;
    bool nextTurnDropped = false;
  };

  // {"currentTurn":{"type":1,"angle":1},"nextTurn":...,"slotDatas":[{"sliceDatas":[...]},...]}
  [[nodiscard]] static std::string ToJson(const SavedData& data);

  // Refuses anything but an object with both turns and exactly six slot entries, each holding a list
  // of pieces. Within that frame a turn or piece is kept when it has an integer kind 0 to 2 and an
  // integer angle that keeps it within positions 0 to 5, and (for a piece) it covers no position an
  // earlier piece of its slot covers; the others are dropped and named. Unknown members are
  // ignored. Never throws.
  [[nodiscard]] static ParseResult Parse(std::string_view text);
};

}  // namespace sixths
