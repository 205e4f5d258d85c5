/*
 * Turns numbers and booleans into text and back in one fixed format that ignores the locale.
 * Floating-point output takes the shortest round-trip digits and lays them out in fixed or
 * exponent notation; parsing checks the spelling, then requires the whole text to be consumed.
 * Only ToCurrentCultureText uses the decimal separator, which comes from a process-wide override
 * or else from the environment's locale. The override is a plain static without a lock.
 */
#include "platform/engine/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <stdexcept>
#include <utility>
#include <system_error>

#include <fmt/format.h>

namespace sixths {

namespace {

// Digits of precision below which a whole or fractional number keeps fixed notation.
constexpr int FLOAT_FIXED_DIGITS = 7;
constexpr int DOUBLE_FIXED_DIGITS = 15;
// The smallest decimal exponent shown in fixed notation (0.0001 is fixed, 0.00001 is not).
constexpr int MIN_FIXED_EXPONENT = -4;

template <class T>
std::string FormatFloating(T value, int fixedDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";

  // Shortest round-trip digits in scientific form: "-d.ddde-XX".
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

  const bool negative = text.front() == '-';
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  // The exponent text keeps its sign, as in "+06" or "-05", and atoi reads both.
  const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
  const int digitCount = static_cast<int>(digits.size());

  std::string out = negative ? "-" : "";
  // The limit grows with the digit count, so no significant digit forces exponent form. For float,
  // 1000000 (exponent 6) stays fixed and 10000000 becomes "1E+07", yet 16777216 stays fixed
  // because its eight digits raise the limit to 7.
  const int maxFixedExponent = std::max(digitCount, fixedDigits) - 1;
  if (exponent > maxFixedExponent || exponent < MIN_FIXED_EXPONENT) {
    out += digits.front();
    if (digitCount > 1) {
      out += '.';
      out.append(digits, 1);
    }
    // The exponent is padded to at least two digits, giving "1E-05" but "1E+100".
    out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
  }
  if (exponent < 0) {
    out += "0.";
    // 0.00123 has digits "123" and exponent -3, so two zeros go between the point and the digits.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent + 1 >= digitCount) {
    out += digits;
    // 1200 has digits "12" and exponent 3, so two zeros are appended to restore its size.
    out.append(static_cast<std::size_t>(exponent + 1 - digitCount), '0');
  } else {
    // 12.5 has digits "125" and exponent 1: two digits go before the point and the rest after it.
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  }
  return out;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes no leading '+', so it is stripped above; without this check "+-5" would
    // then be read as -5.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code catches overflow, and the pointer check catches trailing characters such as the
  // "x" in "12x".
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// True when text is sign? digits [. digits] [(e|E) sign? digits] with at least one mantissa digit.
bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  const auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool mantissaDigit = false;
  while (isDigit(i)) {
    ++i;
    mantissaDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (isDigit(i)) {
      ++i;
      mantissaDigit = true;
    }
  }
  // "5." and ".5" pass, while "." and "e5" stop here.
  if (!mantissaDigit) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  return i == text.size();
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
  // These spellings are matched case-sensitively, mirroring what FormatFloating writes.
  if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
  if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<T>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<T>::infinity();
  // from_chars would also accept words such as "inf" and "nan", so the grammar is checked first.
  // It also guarantees a non-empty text with at most one sign, which the front() call and '+'
  // removal below rely on.
  if (!IsDecimalNumber(text)) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range values are refused, not turned into infinity: "1e39" fails as a float but parses
  // as a double.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string NumberText::ToText(bool value) { return value ? "True" : "False"; }

std::string NumberText::ToText(int value) { return fmt::format("{}", value); }

std::string NumberText::ToText(std::int64_t value) { return fmt::format("{}", value); }

std::string NumberText::ToText(float value) { return FormatFloating(value, FLOAT_FIXED_DIGITS); }

std::string NumberText::ToText(double value) { return FormatFloating(value, DOUBLE_FIXED_DIGITS); }

namespace {
std::optional<std::string>& DecimalSeparatorOverride() {
  static std::optional<std::string> separator;
  return separator;
}
}  // namespace

std::string NumberText::CurrentDecimalSeparator() {
  // The override is consulted on every call, ahead of the cached locale value, so setting or
  // clearing it takes effect at once.
  if (const auto& forced = DecimalSeparatorOverride()) return *forced;
  // The locale is read once, on the first call without an override; later environment changes are
  // not seen.
  static const std::string fromLocale = [] {
    try {
      // The environment's locale, without making it the program's (the rest of the program stays
      // in the C locale and reads numbers the same everywhere).
      return std::string(1, std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point());
    } catch (const std::runtime_error&) {
      // std::locale("") throws when the environment names a locale the system does not have.
      return std::string(".");
    }
  }();
  return fromLocale;
}

void NumberText::SetCurrentDecimalSeparator(std::optional<std::string> separator) {
  DecimalSeparatorOverride() = std::move(separator);
}

std::string NumberText::ToCurrentCultureText(float value) {
  std::string text = ToText(value);
  const auto dot = text.find('.');
  // The text holds at most one point, even in exponent form. Whole numbers, "NaN" and "Infinity"
  // have none and pass unchanged.
  if (dot != std::string::npos) text.replace(dot, 1, CurrentDecimalSeparator());
  return text;
}

std::optional<bool> NumberText::TryParseBool(std::string_view text) {
  const auto equalsIgnoringCase = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // Only ASCII letters are folded, so the words compared must be lower case. Surrounding
      // spaces are not trimmed and make the parse fail.
      const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equalsIgnoringCase("true")) return true;
  if (equalsIgnoringCase("false")) return false;
  return std::nullopt;
}

std::optional<int> NumberText::TryParseInt(std::string_view text) { return ParseInteger<int>(text); }

std::optional<std::int64_t> NumberText::TryParseInt64(std::string_view text) {
  return ParseInteger<std::int64_t>(text);
}

std::optional<float> NumberText::TryParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::optional<double> NumberText::TryParseDouble(std::string_view text) { return ParseFloating<double>(text); }

}  // namespace sixths
