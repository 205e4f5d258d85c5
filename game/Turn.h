// The piece offered for one move: its kind and the position of its first sixth. MainController holds
// the current and the coming turn; the generator makes them and the saved board stores them.
#pragma once

#include <cstdint>

#include "game/SliceType.h"

namespace sixths {

struct Turn {
  SliceType type = SliceType::Slice1;
  std::int32_t angle = 0;

  friend bool operator==(const Turn&, const Turn&) = default;
};

}  // namespace sixths
