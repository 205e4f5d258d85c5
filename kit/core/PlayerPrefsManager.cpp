/*
 * Encodes typed values into the engine's preferences and decodes them back. Each method that takes
 * a key passes it through StoredKey before touching the store, so reads and writes of one key meet
 * at the same stored entry. Reads take a default that covers an absent entry, and the text-based
 * reads also fall back to it when the text cannot be decoded.
 */
#include "kit/core/PlayerPrefsManager.h"

#include <mutex>

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths {

namespace {

constexpr std::string_view PREFIX = "_";

}  // namespace

std::string PlayerPrefsManager::_prefix;
bool PlayerPrefsManager::_isPrefixSet = false;

// The first call fills _prefix with PREFIX, and call_once makes concurrent first callers wait
// until that is finished. A second underscore is then added as separator, so "coins" becomes "_" +
// "_" + "coins" = "__coins"; an empty key gives "__".
std::string PlayerPrefsManager::StoredKey(std::string_view key) {
  static std::once_flag once;
  std::call_once(once, [] {
    _prefix = std::string(PREFIX);
    _isPrefixSet = true;
  });
  std::string stored;
  stored.reserve(_prefix.size() + 1 + key.size());
  stored.append(_prefix).append("_").append(key);
  return stored;
}

void PlayerPrefsManager::SetInt(std::string_view key, int value) { PlayerPrefs::SetInt(StoredKey(key), value); }

int PlayerPrefsManager::GetInt(std::string_view key, int defaultValue) {
  return PlayerPrefs::GetInt(StoredKey(key), defaultValue);
}

void PlayerPrefsManager::SetString(std::string_view key, std::string_view value) {
  PlayerPrefs::SetString(StoredKey(key), value);
}

std::string PlayerPrefsManager::GetString(std::string_view key, std::string_view defaultValue) {
  return PlayerPrefs::GetString(StoredKey(key), defaultValue);
}

void PlayerPrefsManager::SetFloat(std::string_view key, float value) { PlayerPrefs::SetFloat(StoredKey(key), value); }

float PlayerPrefsManager::GetFloat(std::string_view key, float defaultValue) {
  return PlayerPrefs::GetFloat(StoredKey(key), defaultValue);
}

void PlayerPrefsManager::SetDouble(std::string_view key, double value) {
  // Text keeps the double out of SetFloat, which would cut it to about seven significant digits.
  PlayerPrefs::SetString(StoredKey(key), NumberText::ToText(value));
}

double PlayerPrefsManager::GetDouble(std::string_view key, double defaultValue) {
  const std::string text = PlayerPrefs::GetString(StoredKey(key), NumberText::ToText(defaultValue));
  return NumberText::TryParseDouble(text).value_or(defaultValue);
}

void PlayerPrefsManager::SetBool(std::string_view key, bool value) {
  PlayerPrefs::SetInt(StoredKey(key), value ? 1 : 0);
}

bool PlayerPrefsManager::GetBool(std::string_view key, bool defaultValue) {
  // The default is turned into 1 or 0 so that an absent key passes through the same comparison as
  // a stored one. A stored 2 reads as false even when the default is true.
  return PlayerPrefs::GetInt(StoredKey(key), defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsManager::SetDateTime(std::string_view key, DateTime dt) {
  // The suffix goes on before the prefix, so "last" is stored as "__last_dt". HasKey("last") or
  // DeleteKey("last") looks at "__last" and does not reach the date-time.
  PlayerPrefs::SetString(StoredKey(std::string(key).append(DATE_TIME_SUFFIX)), NumberText::ToText(dt.Ticks()));
}

DateTime PlayerPrefsManager::GetDateTime(std::string_view key) { return GetDateTime(key, DateTime::UtcNow()); }

DateTime PlayerPrefsManager::GetDateTime(std::string_view key, DateTime dtDefault) {
  const std::string dateKey = std::string(key).append(DATE_TIME_SUFFIX);
  // HasKey adds the prefix itself, so it must get dateKey and not the already prefixed key.
  if (!HasKey(dateKey)) return dtDefault;
  const std::string stored = StoredKey(dateKey);
  const std::string text = PlayerPrefs::GetString(stored, "");
  const auto ticks = NumberText::TryParseInt64(text);
  // Both failures end as an empty dt: text that is no integer, and an integer that FromTicks
  // rejects.
  const auto dt = ticks ? DateTime::FromTicks(*ticks) : std::nullopt;
  if (!dt) {
    Debug::LogError(fmt::format("PlayerPrefsManager: the date-time under \"{}\" is not a tick count (\"{}\"); "
                                "using the default",
                                stored, text));
    return dtDefault;
  }
  return *dt;
}

bool PlayerPrefsManager::HasKey(std::string_view key) { return PlayerPrefs::HasKey(StoredKey(key)); }

void PlayerPrefsManager::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(StoredKey(key)); }

void PlayerPrefsManager::Save() { PlayerPrefs::Save(); }

void PlayerPrefsManager::DeleteAll() {}

}  // namespace sixths
