/*
 * Keeps preferences in an ordered map, so lookups hand out copies, listings come out sorted by
 * key, and every write reports success.
 */
#include "platform/engine/MemoryPrefsStore.h"

namespace sixths {

std::optional<PrefValue> MemoryPrefsStore::Get(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, PrefValue>> MemoryPrefsStore::Entries() const {
  return {values_.begin(), values_.end()};
}

Result<void> MemoryPrefsStore::Set(std::string_view key, PrefValue value) {
  // The map's transparent comparator searches by string_view directly; a std::string is built only
  // for a new key.
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  return {};
}

Result<void> MemoryPrefsStore::Delete(std::string_view key) {
  const auto it = values_.find(key);
  // Deleting an absent key still succeeds.
  if (it != values_.end()) values_.erase(it);
  return {};
}

Result<void> MemoryPrefsStore::DeleteAll() {
  values_.clear();
  return {};
}

Result<void> MemoryPrefsStore::Save() { return {}; }

}  // namespace sixths
