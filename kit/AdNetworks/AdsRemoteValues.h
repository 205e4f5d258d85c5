// The ads kit's path to the remote configuration. The kit's ad folder sits beside the analytics
// folder and may not include it, so the application installs an adapter over the remote
// configuration controller here; until one is installed remote values are "not active yet" and
// every reader falls back to its local value.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sixths {

class IAdsRemoteValues {
 public:
  virtual ~IAdsRemoteValues() = default;
  // Fetched values are active (the remote configuration's isUpdated).
  [[nodiscard]] virtual bool IsUpdated() const = 0;
  // The value's text, or nothing when the configuration holds no value for the key.
  [[nodiscard]] virtual std::optional<std::string> GetText(const std::string& key) const = 0;
  // Runs `action` once on the main thread when the values become active (at once when they are).
  virtual void WhenUpdated(std::function<void()> action) = 0;
};

class AdsRemoteValues {
 public:
  // The installed adapter, or nullptr (main thread).
  [[nodiscard]] static IAdsRemoteValues* Current();
  // nullptr and Engine::Reset remove it.
  static void Install(std::shared_ptr<IAdsRemoteValues> values);

  [[nodiscard]] static bool IsUpdated();
  // The remote float under `key` ("," or "." as decimal separator), `defValue` when absent or unreadable.
  [[nodiscard]] static float GetFloat(const std::string& key, float defValue);
  // The remote integer under `key`, `defValue` when absent. A present text is read as the remote
  // configuration reads integers (decimal, white space around allowed), 0 when it is not one.
  [[nodiscard]] static int GetInt(const std::string& key, int defValue);
  [[nodiscard]] static std::optional<std::string> GetText(const std::string& key);
};

}  // namespace sixths
