/*
 * Turns bytes into Base64 text and back by passing 6-bit values through an integer. Encode takes
 * three bytes at a time and pads a remainder of one or two; Decode looks characters up in a table
 * built from the same alphabet at compile time and collects their bits until a byte is full.
 */
#include "platform/crypto/Base64.h"

#include <array>

#include <fmt/format.h>

namespace sixths {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char PAD = '=';
constexpr int NOT_BASE64 = -1;

// Characters outside the alphabet stay at NOT_BASE64, "=" included, so a pad sign among the data
// characters is refused like any other stray one. The unsigned char index keeps values above 127
// from turning negative.
constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = NOT_BASE64;
  for (std::size_t i = 0; i < ALPHABET.size(); ++i) {
    table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> DECODE = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += ALPHABET[(n >> 6) & 63];
    out += ALPHABET[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte fills two characters, the second ending in four zero bits: 0x4D gives "TQ==".
  if (rest == 1) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += PAD;
    out += PAD;
  } else if (rest == 2) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += ALPHABET[(n >> 6) & 63];
    out += PAD;
  }
  return out;
}

std::string Base64::Encode(std::string_view bytes) {
  return Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return Error{fmt::format("not Base64: length {} is not a multiple of 4", text.size())};
  }
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so looking at the second to last is within
  // bounds.
  if (!text.empty() && text.back() == PAD) padding = text[text.size() - 2] == PAD ? 2 : 1;
  const std::size_t dataChars = text.size() - padding;

  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (std::size_t i = 0; i < dataChars; ++i) {
    const int value = DECODE[static_cast<unsigned char>(text[i])];
    if (value == NOT_BASE64) {
      return Error{fmt::format("not Base64: unexpected character at position {}", i)};
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> bitCount) & 0xFF));
    }
  }
  // Padding leaves 4 or 2 unused bits. "TQ==" ends in 0000 and passes; "TR==" holds the same byte
  // but ends in 0001, so it is refused.
  if (bitCount > 0 && (bits & ((1U << bitCount) - 1)) != 0) {
    return Error{"not Base64: non-zero bits before the padding"};
  }
  return out;
}

}  // namespace sixths
