// The kit's typed front to the engine's preferences: every key k is stored as "__" + k so the kit's
// keys stand apart from the game's, and doubles, bools and date-times are encoded on top of the
// engine's int, float and text. Used by the per-unit ad show caps and other kit services.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"

namespace sixths {

class PlayerPrefsManager {
 public:
  // The suffix added to a date-time's key: its tick count is stored under "__" + k + "_dt".
  static constexpr std::string_view DATE_TIME_SUFFIX = "_dt";

  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue);
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue);
  static void SetFloat(std::string_view key, float value);
  [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue);

  // Stored as text in the number format of NumberText; a text that does not parse reads as the default.
  static void SetDouble(std::string_view key, double value);
  [[nodiscard]] static double GetDouble(std::string_view key, double defaultValue);

  // Stored as the integer 1 or 0; true only when the stored integer is exactly 1.
  static void SetBool(std::string_view key, bool value);
  [[nodiscard]] static bool GetBool(std::string_view key, bool defaultValue);

  // Stored as the decimal tick count under key + "_dt"; the kind is not kept, so the value comes back
  // with unspecified kind.
  static void SetDateTime(std::string_view key, DateTime dt);
  // GetDateTime(key, DateTime::UtcNow()).
  [[nodiscard]] static DateTime GetDateTime(std::string_view key);
  // dtDefault when key + "_dt" is absent. A stored text that is not a tick count in range (never
  // written by this class) is logged as an error line and also gives dtDefault.
  [[nodiscard]] static DateTime GetDateTime(std::string_view key, DateTime dtDefault);

  [[nodiscard]] static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();
  // Does nothing: the kit never wipes the whole store (the game's keys live there too).
  static void DeleteAll();

 private:
  [[nodiscard]] static std::string StoredKey(std::string_view key);

  static std::string _prefix;
  static bool _isPrefixSet;
};

}  // namespace sixths
