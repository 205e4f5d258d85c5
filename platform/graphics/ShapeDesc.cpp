/*
 * Folds the fields of a shape one after another into a single hash, by xor and multiply.
 */
#include "platform/graphics/ShapeDesc.h"

#include <cstring>

namespace sixths {

std::size_t HashShape(const ShapeDesc& s) {
  std::size_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  auto bits = [](float f) {
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  mix(static_cast<std::uint64_t>(s.kind));
  mix(static_cast<std::uint64_t>(s.icon));
  mix(static_cast<std::uint64_t>(s.shade));
  mix(s.dividers);
  for (float f : {s.inner, s.span, s.gap, s.corner, s.outline, s.border}) mix(bits(f));
  // The cast widens red before the shift, since a red of 128 or more shifted by 24 would overflow
  // an int.
  for (Rgba c : {s.fill, s.accent}) mix(static_cast<std::uint64_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a);
  return h;
}

}  // namespace sixths
