// One value of the remote-configuration service: its stored text, where it came from, and the
// service's own readings of the text as an integer, a double and a boolean. A reading of a text that
// is not of that kind throws RemoteConfigFormatError, which reaches the caller as the service's error.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sixths {

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

// A remote value read as a kind its text is not.
class RemoteConfigFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  [[nodiscard]] const std::string& StringValue() const { return text_; }
  [[nodiscard]] ValueSource Source() const { return source_; }

  // White space around, an optional sign, decimal digits, within 64 bits.
  [[nodiscard]] std::int64_t LongValue() const;
  // White space around, an optional sign, digits with "," group separators before the point, one
  // ".", an exponent; or "NaN", "Infinity", "-Infinity".
  [[nodiscard]] double DoubleValue() const;
  // Case-insensitive: "1", "true", "t", "yes", "y", "on" are true; "0", "false", "f", "no", "n",
  // "off" and the empty text are false.
  [[nodiscard]] bool BooleanValue() const;

  // The same readings without throwing, for code that must not fail.
  [[nodiscard]] static std::optional<std::int64_t> ReadLong(std::string_view text);
  [[nodiscard]] static std::optional<double> ReadDouble(std::string_view text);
  [[nodiscard]] static std::optional<bool> ReadBoolean(std::string_view text);

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

}  // namespace sixths
