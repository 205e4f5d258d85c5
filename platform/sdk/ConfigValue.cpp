/*
 * Parses the text of a configuration value as an integer, a double or a boolean. Each kind has a
 * static reader that gives nullopt for text it can't read, and a member that runs that reader on
 * the stored text and turns nullopt into RemoteConfigFormatError. Parsing therefore lives in the
 * readers alone, and both routes accept the same texts.
 */
#include "platform/sdk/ConfigValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/engine/NumberText.h"

namespace sixths {
namespace {

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The four-iterator form of std::equal gives false for texts of different length, so "tr"
  // doesn't match "true".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

constexpr std::array<std::string_view, 6> TRUE_TEXTS = {"1", "true", "t", "yes", "y", "on"};
constexpr std::array<std::string_view, 7> FALSE_TEXTS = {"0", "false", "f", "no", "n", "off", ""};

}  // namespace

std::optional<std::int64_t> ConfigValue::ReadLong(std::string_view text) {
  return NumberText::TryParseInt64(TrimSpace(text));
}

std::optional<double> ConfigValue::ReadDouble(std::string_view text) {
  text = TrimSpace(text);
  // Group separators are allowed in the integral part only; they carry no value.
  std::string plain;
  plain.reserve(text.size());
  bool integralPart = true;
  bool sawDigit = false;
  for (const char c : text) {
    if (c == '.' || c == 'e' || c == 'E') integralPart = false;
    if (c == ',') {
      // A comma needs a digit before it and no point or exponent yet: "1,234.5" is parsed as
      // "1234.5", while ",5" and "1.2,3" give nullopt. Group sizes aren't checked, so "1,2" reads
      // as 12.
      if (!integralPart || !sawDigit) return std::nullopt;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) sawDigit = true;
    plain.push_back(c);
  }
  return NumberText::TryParseDouble(plain);
}

// The text isn't trimmed here, unlike in the numeric readers: " true" matches no candidate and
// gives nullopt.
std::optional<bool> ConfigValue::ReadBoolean(std::string_view text) {
  for (const auto candidate : TRUE_TEXTS) {
    if (EqualsNoCase(text, candidate)) return true;
  }
  for (const auto candidate : FALSE_TEXTS) {
    if (EqualsNoCase(text, candidate)) return false;
  }
  return std::nullopt;
}

std::int64_t ConfigValue::LongValue() const {
  if (const auto value = ReadLong(text_)) return *value;
  throw RemoteConfigFormatError(fmt::format("The remote value \"{}\" is not a 64-bit integer.", text_));
}

double ConfigValue::DoubleValue() const {
  if (const auto value = ReadDouble(text_)) return *value;
  throw RemoteConfigFormatError(fmt::format("The remote value \"{}\" is not a number.", text_));
}

bool ConfigValue::BooleanValue() const {
  if (const auto value = ReadBoolean(text_)) return *value;
  throw RemoteConfigFormatError(fmt::format("The remote value \"{}\" is not a boolean.", text_));
}

}  // namespace sixths
