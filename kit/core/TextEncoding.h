// UTF-8 checks and conversions for texts that come from outside (decrypted bytes, downloaded
// bodies). Used by CryptographyHelper and the kit's network utilities; pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sixths {

class TextEncoding {
 public:
  static constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

  // Length of the well-formed UTF-8 sequence at the start of `text` (shortest form, no surrogates,
  // at most U+10FFFF) with its code point in *codePoint, or 0 when there is none.
  [[nodiscard]] static std::size_t DecodeUtf8(std::string_view text, char32_t* codePoint);
  [[nodiscard]] static bool IsUtf8(std::string_view text);
  static void AppendUtf8(std::string& out, char32_t codePoint);

  // Text from bytes: by the byte-order mark when there is one (UTF-8, UTF-16 or UTF-32, either byte
  // order; the mark itself is dropped), else as UTF-8. Ill-formed sequences become U+FFFD, so the
  // result is always UTF-8.
  [[nodiscard]] static std::string DecodeWithByteOrderMark(std::span<const std::uint8_t> bytes);
};

}  // namespace sixths
