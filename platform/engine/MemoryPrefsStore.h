// A preferences store that lives only in memory: what tests and headless simulations use when nothing
// must outlive the process. SqlitePrefsStore keeps one of these as its read cache.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/PrefsStore.h"

namespace sixths {

class MemoryPrefsStore final : public PrefsStore {
 public:
  [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
  [[nodiscard]] std::vector<std::pair<std::string, PrefValue>> Entries() const override;
  Result<void> Set(std::string_view key, PrefValue value) override;
  Result<void> Delete(std::string_view key) override;
  Result<void> DeleteAll() override;
  Result<void> Save() override;

 private:
  // Hashed, looked up by string_view without making a string: the game reads some keys every turn.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values_;
};

}  // namespace sixths
