// Reads one JSON object of a settings file into a typed section. Each section's Read(SettingsReader&)
// names the keys it knows by reading them; whatever it did not read is reported as an unknown key. A
// value of the wrong type, or one the section refuses with Invalid, is an error that stops loading.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace sixths {

class SettingsReader;

// A section or nested record: anything with void Read(SettingsReader&).
template <class T>
concept SettingsRecord = requires(T& record, SettingsReader& reader) { record.Read(reader); };

class SettingsReader {
 public:
  // What a whole load found: the first error (loading stops there) and every unknown key path.
  struct Findings {
    std::string error;
    std::vector<std::string> unknownKeys;
  };

  // object must outlive the reader. path is the key path of object ("" at the top).
  SettingsReader(const nlohmann::json& object, std::string path, std::shared_ptr<Findings> findings);
  SettingsReader(const SettingsReader&) = delete;
  SettingsReader& operator=(const SettingsReader&) = delete;
  // Reports the keys of this object that were not read.
  ~SettingsReader();

  // Reads key into field when present (field keeps its default when absent). Fields may be bool,
  // integers, float, double, std::string, a record, or a std::vector of any of these.
  template <class T>
  void Read(std::string_view key, T& field) {
    const auto it = object_.find(key);
    read_.emplace(key);
    if (it == object_.end()) return;
    ReadValue(*it, PathOf(key), field);
  }

  // Reads a whole number that must lie from min to max. A number outside that range, also one beyond
  // what the field's type holds, is refused naming the range ("must be from MIN to MAX"), so the
  // message gives the real limits rather than the type's.
  template <std::integral T>
  void ReadInRange(std::string_view key, T& field, T min, T max) {
    const auto it = object_.find(key);
    read_.emplace(key);
    if (it == object_.end() || Failed()) return;
    const nlohmann::json& value = *it;
    if (!value.is_number_integer()) return TypeError(PathOf(key), fmt::format("a whole number from {} to {}", min, max));
    const bool inRange = value.is_number_unsigned()
                             ? std::cmp_greater_equal(value.get<std::uint64_t>(), min) &&
                                   std::cmp_less_equal(value.get<std::uint64_t>(), max)
                             : std::cmp_greater_equal(value.get<std::int64_t>(), min) &&
                                   std::cmp_less_equal(value.get<std::int64_t>(), max);
    if (!inRange) return Invalid(key, fmt::format("must be from {} to {}", min, max));
    field = value.get<T>();
  }

  // Marks key as known without reading it: a section that another program of the project reads.
  void Skip(std::string_view key) { read_.emplace(key); }

  // Records that the value under key is not acceptable; the load fails with this message.
  void Invalid(std::string_view key, std::string_view why);
  [[nodiscard]] bool Failed() const { return !findings_->error.empty(); }
  // The key path of key in this object, such as "ads.units[2].id".
  [[nodiscard]] std::string PathOf(std::string_view key) const;

 private:
  void TypeError(const std::string& path, std::string_view expected);

  template <class T>
  void ReadValue(const nlohmann::json& value, const std::string& path, T& field) {
    if (Failed()) return;
    if constexpr (std::same_as<T, bool>) {
      if (!value.is_boolean()) return TypeError(path, "true or false");
      field = value.get<bool>();
    } else if constexpr (std::integral<T>) {
      const bool fits = value.is_number_unsigned()  ? std::in_range<T>(value.get<std::uint64_t>())
                        : value.is_number_integer() ? std::in_range<T>(value.get<std::int64_t>())
                                                    : false;
      if (!fits) {
        return TypeError(path, fmt::format("a whole number from {} to {}", std::numeric_limits<T>::min(),
                                           std::numeric_limits<T>::max()));
      }
      field = value.get<T>();
    } else if constexpr (std::floating_point<T>) {
      if (!value.is_number()) return TypeError(path, "a number");
      field = value.get<T>();
    } else if constexpr (std::same_as<T, std::string>) {
      if (!value.is_string()) return TypeError(path, "a text");
      field = value.get<std::string>();
    } else if constexpr (SettingsRecord<T>) {
      if (!value.is_object()) return TypeError(path, "an object");
      SettingsReader nested(value, path, findings_);
      field.Read(nested);
    } else {
      static_assert(requires { typename T::value_type; }, "unsupported settings field type");
      if (!value.is_array()) return TypeError(path, "a list");
      T items;
      for (std::size_t i = 0; i < value.size() && !Failed(); ++i) {
        typename T::value_type item{};
        ReadValue(value[i], fmt::format("{}[{}]", path, i), item);
        items.push_back(std::move(item));
      }
      field = std::move(items);
    }
  }

  const nlohmann::json& object_;
  std::string path_;
  std::shared_ptr<Findings> findings_;
  std::unordered_set<std::string> read_;
};

}  // namespace sixths
