#include "platform/engine/MemoryPrefsStore.h"

#include <algorithm>

namespace sixths {

std::optional<PrefValue> MemoryPrefsStore::Get(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, PrefValue>> MemoryPrefsStore::Entries() const {
  std::vector<std::pair<std::string, PrefValue>> entries(values_.begin(), values_.end());
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

Result<void> MemoryPrefsStore::Set(std::string_view key, PrefValue value) {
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
  if (it != values_.end()) values_.erase(it);
  return {};
}

Result<void> MemoryPrefsStore::DeleteAll() {
  values_.clear();
  return {};
}

Result<void> MemoryPrefsStore::Save() { return {}; }

}  // namespace sixths
