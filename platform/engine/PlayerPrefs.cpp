#include "platform/engine/PlayerPrefs.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/MemoryPrefsStore.h"

namespace sixths {

namespace {

struct Current {
  std::mutex mutex;
  // Never null, since UseStore swaps nullptr for an in-memory store; callers use it unchecked.
  std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>();
  // Failures of this store: the first is logged at once, the rest only counted.
  std::atomic<int> failures{0};
  // How many failures the log already covers; unlike the atomic count, touched only under the
  // mutex.
  int failuresLogged = 0;
};

Current& Prefs() {
  static Current current;
  return current;
}

// Called with the mutex held.
void Report(Current& prefs, const Result<void>& result) {
  if (result) return;
  // fetch_add returns the count before adding, so only the first failure sees 0.
  if (prefs.failures.fetch_add(1, std::memory_order_relaxed) == 0) {
    Debug::LogError("PlayerPrefs: " + result.ErrorMessage());
    prefs.failuresLogged = 1;
  }
}

// Logs how many failures came after the last line logged; called with the mutex held.
void ReportCount(Current& prefs) {
  const int failures = prefs.failures.load(std::memory_order_relaxed);
  // After five failures with one logged, the line says 5 in all and 4 since; a second call without
  // new failures stays silent.
  if (failures <= prefs.failuresLogged) return;
  Debug::LogError(fmt::format("PlayerPrefs: {} writes failed in all ({} since the last report); progress is not "
                              "being saved",
                              failures, failures - prefs.failuresLogged));
  prefs.failuresLogged = failures;
}

template <class T>
T Read(std::string_view key, T defaultValue) {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  auto value = prefs.store->Get(key);
  if (!value) return defaultValue;
  // get_if gives null when the key holds another kind. The move empties only this local copy, not
  // the store's value.
  if (auto* held = std::get_if<T>(&*value)) return std::move(*held);
  return defaultValue;
}

void Write(std::string_view key, PrefValue value) {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  Report(prefs, prefs.store->Set(key, std::move(value)));
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { Write(key, std::int32_t{value}); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Read<std::int32_t>(key, defaultValue); }

void PlayerPrefs::SetFloat(std::string_view key, float value) { Write(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Read<float>(key, defaultValue); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Read<std::string>(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  return prefs.store->Get(key).has_value();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  Report(prefs, prefs.store->Delete(key));
}

void PlayerPrefs::DeleteAll() {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  Report(prefs, prefs.store->DeleteAll());
}

void PlayerPrefs::Save() {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  // Reported before the count, so a failure of this very save is included.
  Report(prefs, prefs.store->Save());
  ReportCount(prefs);
}

void PlayerPrefs::UseStore(std::unique_ptr<PrefsStore> store) {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  // Must run before the reset below, or the old store's unlogged failures would be lost.
  ReportCount(prefs);
  prefs.store = store ? std::move(store) : std::make_unique<MemoryPrefsStore>();
  prefs.failures.store(0, std::memory_order_relaxed);
  prefs.failuresLogged = 0;
}

std::unique_ptr<PrefsStore> PlayerPrefs::TakeStore() {
  auto& prefs = Prefs();
  std::lock_guard lock(prefs.mutex);
  ReportCount(prefs);
  std::unique_ptr<PrefsStore> taken = std::exchange(prefs.store, std::make_unique<MemoryPrefsStore>());
  prefs.failures.store(0, std::memory_order_relaxed);
  prefs.failuresLogged = 0;
  return taken;
}

// Reads the atomic without the mutex, so it never waits for a store call in progress.
int PlayerPrefs::FailedWrites() { return Prefs().failures.load(std::memory_order_relaxed); }

}  // namespace sixths
