// The engine's persistent key-value preferences as the game and kit components use them: integers,
// floats and texts under string keys. Each key holds one kind; reading it as another kind gives the
// caller's default. Calls may come from any thread. The app installs the store on disk at start-up;
// until then (and in tests) an in-memory store serves.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/PrefsStore.h"

namespace sixths {

class PlayerPrefs {
 public:
  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // True when the key holds a value of any kind.
  [[nodiscard]] static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Every set is already written through; Save also makes it survive a power cut.
  static void Save();

  // Replaces the store behind these calls; nullptr installs a fresh, empty in-memory store. The first
  // store failure is logged as an error line naming the file and the cause; later ones are counted and
  // the count is logged by Save and when the store is replaced, so a store that cannot be written
  // does not log one line per write. The value stays readable for this run either way.
  static void UseStore(std::unique_ptr<PrefsStore> store);
  // Hands the store back to the caller, to be installed again later with UseStore, and puts a fresh
  // in-memory store in its place (as UseStore(nullptr) does, failure count included).
  [[nodiscard]] static std::unique_ptr<PrefsStore> TakeStore();

  // How many writes to the current store have failed; the interface shows that progress is not being
  // saved once this is above 0. Cheap enough to read every frame.
  [[nodiscard]] static int FailedWrites();
};

}  // namespace sixths
