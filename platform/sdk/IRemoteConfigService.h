// The remote-configuration service as the kit sees it: defaults handed over by the app, a fetch from
// the server, activation of what was fetched, the last fetch information and typed readings. Values
// come in four layers: static (unknown key: empty text), defaults, fetched (unused until activated)
// and active. FirebaseRemoteConfigController is the caller; DesktopRemoteConfig the implementation.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sdk/ConfigValue.h"
#include "platform/sdk/RemoteConfigInfo.h"

namespace sixths {

// A default is a text or a boolean.
using RemoteDefault = std::variant<std::string, bool>;
using RemoteDefaults = std::map<std::string, RemoteDefault>;

class IRemoteConfigService {
 public:
  using FetchDone = std::function<void(TaskOutcome)>;

  virtual ~IRemoteConfigService() = default;

  // Replaces the defaults with this whole map. Safe from any thread.
  virtual void SetDefaults(const RemoteDefaults& defaults) = 0;
  // Asks the server unless values fetched less than `cacheExpiration` ago are held (zero: always ask).
  // `onDone` runs once on the SDK's worker thread; the outcome and Info() say how it went.
  virtual void FetchAsync(std::chrono::seconds cacheExpiration, FetchDone onDone) = 0;
  [[nodiscard]] virtual RemoteConfigInfo Info() const = 0;
  // Makes the fetched values the active ones. Takes effect before it returns, so there is nothing to
  // wait for; returns whether fetched values were waiting.
  virtual bool ActivateAsync() = 0;
  // The keys with a default or an active value, sorted.
  [[nodiscard]] virtual std::vector<std::string> Keys() const = 0;
  [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
  // The active value, else the default, else the empty static value.
  [[nodiscard]] virtual ConfigValue GetValue(std::string_view key) const = 0;

  // The service the kit talks to: the installed one, else a process-wide DesktopRemoteConfig with no
  // server address (every fetch fails). Safe from any thread.
  [[nodiscard]] static std::shared_ptr<IRemoteConfigService> Current();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IRemoteConfigService> service);
};

}  // namespace sixths
