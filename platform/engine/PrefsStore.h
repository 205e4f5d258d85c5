// The storage behind the engine's persistent preferences: a map from key to one value of one kind
// (32-bit integer, single-precision float or text). PlayerPrefs serves the game through one of these;
// the `sixths prefs` tool and the tests use them directly. Implementations: SqlitePrefsStore (the file
// in the data directory) and MemoryPrefsStore (tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths {

enum class PrefKind { Int, Float, String };

// The index of each alternative matches PrefKind.
using PrefValue = std::variant<std::int32_t, float, std::string>;

[[nodiscard]] inline PrefKind KindOf(const PrefValue& value) { return static_cast<PrefKind>(value.index()); }
// "int", "float" or "string": the kind's name in the store file and in the prefs tool.
[[nodiscard]] std::string_view KindName(PrefKind kind);

// A failure (the file cannot be opened, read or written) is an Error worded for a user and naming
// the file. Not thread-safe by itself: PlayerPrefs serialises the calls it makes.
class PrefsStore {
 public:
  virtual ~PrefsStore() = default;

  // The value under key, of whatever kind it holds; nullopt when absent.
  [[nodiscard]] virtual std::optional<PrefValue> Get(std::string_view key) const = 0;
  // Every entry, ordered by key.
  [[nodiscard]] virtual std::vector<std::pair<std::string, PrefValue>> Entries() const = 0;

  // Stores value under key, replacing whatever the key held (of any kind). A durable store has the
  // value on disk when this returns without error. On error the value is still visible to Get for
  // the life of this store, so the running game stays consistent.
  virtual Result<void> Set(std::string_view key, PrefValue value) = 0;
  // Removing an absent key is not an error.
  virtual Result<void> Delete(std::string_view key) = 0;
  virtual Result<void> DeleteAll() = 0;
  // Makes everything written so far durable against a power cut (writes already survive a killed
  // process without it).
  virtual Result<void> Save() = 0;
};

}  // namespace sixths
