// The ring of six slots around the centre: which slots neighbour which, and the order in which a full
// slot and its neighbours clear. Slot::CheckExplosion and the tests use it.
#pragma once

#include <array>

namespace sixths {

class Ring {
 public:
  static constexpr int SIZE = 6;

  [[nodiscard]] static constexpr int Next(int index) { return (index + 1) % SIZE; }
  [[nodiscard]] static constexpr int Previous(int index) { return (index + SIZE - 1) % SIZE; }

  // A full slot clears itself first, then the next slot, then the previous one.
  [[nodiscard]] static constexpr std::array<int, 3> ExplosionOrder(int index) {
    return {index, Next(index), Previous(index)};
  }
};

}  // namespace sixths
