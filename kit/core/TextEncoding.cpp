/*
 * Decodes bytes of several Unicode forms into well-formed UTF-8. DecodeWithByteOrderMark picks the
 * form from the mark, strips the mark and passes the rest to one of three converters. These use
 * AppendUtf8 to write code points and put a replacement character where the input is ill-formed.
 * DecodeUtf8 holds the validity rules for UTF-8, and both IsUtf8 and the UTF-8 converter rely on
 * it.
 */
#include "kit/core/TextEncoding.h"

namespace sixths {

namespace {

constexpr char32_t MAX_CODE_POINT = 0x10FFFF;
constexpr char32_t SURROGATE_FIRST = 0xD800;
// High surrogates run from SURROGATE_FIRST up to just below this value, low ones from here to
// SURROGATE_LAST.
constexpr char32_t LOW_SURROGATE_FIRST = 0xDC00;
constexpr char32_t SURROGATE_LAST = 0xDFFF;

bool IsSurrogate(char32_t c) { return c >= SURROGATE_FIRST && c <= SURROGATE_LAST; }

enum class Form { Utf8, Utf16LittleEndian, Utf16BigEndian, Utf32LittleEndian, Utf32BigEndian };

// Recognises a byte-order mark; returns the form and the mark's length. UTF-32 LE is tested before
// UTF-16 LE because its mark begins with the UTF-16 LE one.
Form DetectForm(std::span<const std::uint8_t> b, std::size_t* markLength) {
  const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
    // The length is checked first, so input shorter than a mark is never read past its end.
    if (b.size() < mark.size()) return false;
    std::size_t i = 0;
    for (const std::uint8_t m : mark) {
      if (b[i++] != m) return false;
    }
    *markLength = mark.size();
    return true;
  };
  *markLength = 0;
  if (starts({0xEF, 0xBB, 0xBF})) return Form::Utf8;
  if (starts({0xFF, 0xFE, 0x00, 0x00})) return Form::Utf32LittleEndian;
  if (starts({0x00, 0x00, 0xFE, 0xFF})) return Form::Utf32BigEndian;
  if (starts({0xFF, 0xFE})) return Form::Utf16LittleEndian;
  if (starts({0xFE, 0xFF})) return Form::Utf16BigEndian;
  // Without a mark the length stays 0, so the whole input is decoded as UTF-8.
  return Form::Utf8;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t c = 0;
  while (!text.empty()) {
    const std::size_t length = TextEncoding::DecodeUtf8(text, &c);
    if (length == 0) {
      TextEncoding::AppendUtf8(out, TextEncoding::REPLACEMENT_CHARACTER);
      // Only one byte is skipped, so decoding can resume at the next valid character. The bytes E2
      // 82 41 give two replacement characters and then "A".
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string FromUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::size_t i) -> char32_t {
    // Reads two bytes, so the caller must make sure that i + 2 does not exceed the size.
    return bigEndian ? (char32_t{b[i]} << 8) | b[i + 1] : (char32_t{b[i + 1]} << 8) | b[i];
  };
  std::size_t i = 0;
  for (; i + 2 <= b.size(); i += 2) {
    const char32_t c = unit(i);
    if (c >= SURROGATE_FIRST && c < LOW_SURROGATE_FIRST && i + 4 <= b.size()) {
      const char32_t low = unit(i + 2);
      if (low >= LOW_SURROGATE_FIRST && low <= SURROGATE_LAST) {
        // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        TextEncoding::AppendUtf8(out, 0x10000 + ((c - SURROGATE_FIRST) << 10) + (low - LOW_SURROGATE_FIRST));
        // Together with the loop's own step this moves past both units of the pair.
        i += 2;
        continue;
      }
    }
    // A lone surrogate is replaced by itself; the unit after it is not consumed and gets its own
    // turn.
    TextEncoding::AppendUtf8(out, IsSurrogate(c) ? TextEncoding::REPLACEMENT_CHARACTER : c);
  }
  // An odd last byte cannot form a unit and becomes one replacement character.
  if (i < b.size()) TextEncoding::AppendUtf8(out, TextEncoding::REPLACEMENT_CHARACTER);
  return out;
}

std::string FromUtf32(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  std::size_t i = 0;
  for (; i + 4 <= b.size(); i += 4) {
    // Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    const char32_t c = bigEndian ? (char32_t{b[i]} << 24) | (char32_t{b[i + 1]} << 16) | (char32_t{b[i + 2]} << 8) | b[i + 3]
                                 : (char32_t{b[i + 3]} << 24) | (char32_t{b[i + 2]} << 16) | (char32_t{b[i + 1]} << 8) | b[i];
    TextEncoding::AppendUtf8(out, c > MAX_CODE_POINT || IsSurrogate(c) ? TextEncoding::REPLACEMENT_CHARACTER : c);
  }
  // One to three leftover bytes give a single replacement character.
  if (i < b.size()) TextEncoding::AppendUtf8(out, TextEncoding::REPLACEMENT_CHARACTER);
  return out;
}

}  // namespace

// The lead byte fixes the length and the first bits, and each continuation byte adds six more. For
// E2 82 AC the value goes 0x2, 0x82, 0x20AC. When the result is 0, *codePoint is left untouched.
std::size_t TextEncoding::DecodeUtf8(std::string_view text, char32_t* codePoint) {
  if (text.empty()) return 0;
  // Plain char may be signed, which would spoil the comparisons and masks below for bytes from
  // 0x80 up.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (80 to BF) or F8 to FF cannot start a sequence.
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. F4 90 80 80 gives
  // 0x110000 and fails the upper limit.
  if (value < minimum || value > MAX_CODE_POINT || IsSurrogate(value)) return 0;
  *codePoint = value;
  return length;
}

bool TextEncoding::IsUtf8(std::string_view text) {
  char32_t c = 0;
  while (!text.empty()) {
    const std::size_t length = DecodeUtf8(text, &c);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// Does no checking: the caller must pass a code point up to 0x10FFFF that is no surrogate, as the
// converters above do by substituting first. U+20AC comes out as E2 82 AC.
void TextEncoding::AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string TextEncoding::DecodeWithByteOrderMark(std::span<const std::uint8_t> bytes) {
  std::size_t markLength = 0;
  const Form form = DetectForm(bytes, &markLength);
  const auto body = bytes.subspan(markLength);
  switch (form) {
    case Form::Utf16LittleEndian:
      return FromUtf16(body, false);
    case Form::Utf16BigEndian:
      return FromUtf16(body, true);
    case Form::Utf32LittleEndian:
      return FromUtf32(body, false);
    case Form::Utf32BigEndian:
      return FromUtf32(body, true);
    case Form::Utf8:
      break;
  }
  return FromUtf8({reinterpret_cast<const char*>(body.data()), body.size()});
}

}  // namespace sixths
