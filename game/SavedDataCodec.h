// The stored text of a saved board: compact JSON with the members in record order, and the parser
// that reads it back. MainController writes it at quit and reads it at start-up; anything that is not
// a board this game could have written comes back as an error and means "no saved board".
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
  };

  // {"currentTurn":{"type":1,"angle":1},"nextTurn":...,"slotDatas":[{"sliceDatas":[...]},...]}
  [[nodiscard]] static std::string ToJson(const SavedData& data);

  // Accepts only an object with both turns and exactly six slot entries, where every turn and piece
  // has an integer kind 0 to 2 and an integer angle that keeps the piece within positions 0 to 5.
  // Unknown members are ignored. Never throws.
  [[nodiscard]] static ParseResult Parse(std::string_view text);
};

}  // namespace sixths
