/*
 * Stores integers and bools under prefixed keys, with a map in front of the bool reads. SetBool
 * writes both the store and the map, while GetBool asks the store only for a key the map lacks.
 * SetInt bypasses the map, so it does not change a bool already remembered under the same key.
 */
#include "kit/core/PlayerPrefsManagerCached.h"

#include "platform/engine/PlayerPrefs.h"

namespace sixths {

std::string PlayerPrefsManagerCached::_prefix = "_";
bool PlayerPrefsManagerCached::_isPrefixSet = true;
std::unordered_map<std::string, bool> PlayerPrefsManagerCached::_cacheBools;

std::string PlayerPrefsManagerCached::StoredKey(std::string_view key) {
  std::string stored;
  stored.reserve(_prefix.size() + 1 + key.size());
  stored.append(_prefix).append("_").append(key);
  return stored;
}

void PlayerPrefsManagerCached::SetInt(std::string_view key, int value) {
  PlayerPrefs::SetInt(StoredKey(key), value);
}

int PlayerPrefsManagerCached::GetInt(std::string_view key, int defaultValue) {
  return PlayerPrefs::GetInt(StoredKey(key), defaultValue);
}

void PlayerPrefsManagerCached::SetBool(std::string_view key, bool value) {
  PlayerPrefs::SetInt(StoredKey(key), value ? 1 : 0);
  // Assignment through the index replaces an older remembered value, which emplace would leave in
  // place.
  _cacheBools[std::string(key)] = value;
}

bool PlayerPrefsManagerCached::GetBool(std::string_view key, bool defaultValue) {
  const std::string cacheKey(key);
  const auto it = _cacheBools.find(cacheKey);
  if (it != _cacheBools.end()) return it->second;
  const bool value = PlayerPrefs::GetInt(StoredKey(key), defaultValue ? 1 : 0) == 1;
  // The default is remembered too: after GetBool("x", true) on an absent key, GetBool("x", false)
  // still gives true.
  _cacheBools.emplace(cacheKey, value);
  return value;
}

bool PlayerPrefsManagerCached::HasKey(std::string_view key) { return PlayerPrefs::HasKey(StoredKey(key)); }

void PlayerPrefsManagerCached::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(StoredKey(key)); }

void PlayerPrefsManagerCached::Save() { PlayerPrefs::Save(); }

void PlayerPrefsManagerCached::DeleteAll() {}

}  // namespace sixths
