// The one place where numbers and booleans become text and text becomes numbers. Log lines, stored
// preference texts and the command line all go through here so that every text looks the same:
// booleans "True"/"False", floating-point numbers in their shortest round-trip digits, and parsing
// that ignores the machine's locale (dot decimal) and accepts only a whole, well-formed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sixths {

class NumberText {
 public:
  // "True" or "False".
  [[nodiscard]] static std::string ToText(bool value);
  [[nodiscard]] static std::string ToText(int value);
  [[nodiscard]] static std::string ToText(std::int64_t value);
  // The shortest digits that read back as the same value, laid out in fixed notation unless the
  // number is very small or large: 1 -> "1", 0.5 -> "0.5", 1e-05 -> "1E-05", 1e+07f -> "1E+07".
  // Fixed notation is used while the decimal exponent lies in [-4, P) where P is 7 for float and 15
  // for double (or the digit count, if larger); otherwise "d.dddE+XX" with at least two exponent
  // digits. Non-finite values read "NaN", "Infinity" and "-Infinity"; negative zero reads "-0".
  [[nodiscard]] static std::string ToText(float value);
  [[nodiscard]] static std::string ToText(double value);

  // The decimal separator of the user's numeric locale (from LC_ALL, LC_NUMERIC or LANG, read once),
  // or "." when that locale is not installed on the machine. Main thread only.
  [[nodiscard]] static std::string CurrentDecimalSeparator();
  // Replaces the locale's separator (tests); nullopt goes back to the locale's.
  static void SetCurrentDecimalSeparator(std::optional<std::string> separator);
  // ToText's digits with the current decimal separator: what the device's culture shows to a person
  // (analytics parameters that carry the culture's text).
  [[nodiscard]] static std::string ToCurrentCultureText(float value);

  // Case-insensitive "true" or "false", nothing else.
  [[nodiscard]] static std::optional<bool> TryParseBool(std::string_view text);
  // An optional sign and decimal digits, within range; no spaces, no separators.
  [[nodiscard]] static std::optional<int> TryParseInt(std::string_view text);
  [[nodiscard]] static std::optional<std::int64_t> TryParseInt64(std::string_view text);
  // An optional sign, digits with at most one '.', at least one digit, then an optional exponent
  // (e or E, optional sign, digits); or exactly "NaN", "Infinity", "+Infinity", "-Infinity".
  // Text out of the type's range is refused rather than turned into an infinity.
  [[nodiscard]] static std::optional<float> TryParseFloat(std::string_view text);
  [[nodiscard]] static std::optional<double> TryParseDouble(std::string_view text);
};

}  // namespace sixths
