// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding) for the kit's text encodings.
// Decoding is strict, because its input is text from outside: callers get an error, never a guess.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths {

class Base64 {
 public:
  // One line, padded to a multiple of four characters; empty input gives the empty text.
  [[nodiscard]] static std::string Encode(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static std::string Encode(std::string_view bytes);

  // Accepts exactly what Encode writes: a length that is a multiple of four, alphabet characters only
  // (no white space or line breaks), "=" only as the last one or two characters, and zero bits in the
  // unused part of the last character. Anything else is an error naming the first fault.
  [[nodiscard]] static Result<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace sixths
