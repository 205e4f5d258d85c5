// A preferences store that lives only in memory: what tests and headless simulations use when nothing
// must outlive the process. SqlitePrefsStore keeps one of these as its read cache.
#pragma once

#include <map>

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
  std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace sixths
