// The smaller twin of PlayerPrefsManager: the same "__" + key scheme for integers and bools, with
// every bool it has read or written kept in memory for the life of the application. Reading a bool
// after another writer changed the stored integer therefore still gives the remembered value.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace sixths {

class PlayerPrefsManagerCached {
 public:
  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue);
  // Stores 1 or 0 and remembers value for key.
  static void SetBool(std::string_view key, bool value);
  // The remembered value; on the first read, the stored integer == 1 (default 1 or 0), then remembered.
  [[nodiscard]] static bool GetBool(std::string_view key, bool defaultValue);
  [[nodiscard]] static bool HasKey(std::string_view key);
  // Removes the stored value only; a remembered bool stays.
  static void DeleteKey(std::string_view key);
  static void Save();
  // Does nothing.
  static void DeleteAll();

 private:
  [[nodiscard]] static std::string StoredKey(std::string_view key);

  static std::string _prefix;
  static bool _isPrefixSet;
  // Keyed by the key as given, without the prefix; never emptied.
  static std::unordered_map<std::string, bool> _cacheBools;
};

}  // namespace sixths
