// The identity of a live engine object: a slot index and the generation of that slot. A slot's
// generation moves on when its object is destroyed, so an id kept past the object's end is
// detectably stale (it resolves to nothing) even after the slot is reused.
#pragma once

#include <cstdint>
#include <functional>

namespace sixths {

struct ObjectId {
  std::uint32_t index = 0;
  // Generation 0 never names an object: a default-made id is the null id.
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool IsNull() const { return generation == 0; }
  [[nodiscard]] constexpr std::uint64_t Packed() const {
    return (static_cast<std::uint64_t>(generation) << 32) | index;
  }
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr auto operator<=>(const ObjectId& other) const { return Packed() <=> other.Packed(); }
};

}  // namespace sixths

template <>
struct std::hash<sixths::ObjectId> {
  std::size_t operator()(const sixths::ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.Packed());
  }
};
