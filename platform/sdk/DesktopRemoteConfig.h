// The desktop stand-in for the remote-configuration service: fetches a JSON map of key to text from
// a configured address over HTTP(S) on the Firebase worker thread, keeps defaults, fetched and active
// values, reports the last fetch (a 429 reply throttles further fetches until its Retry-After), and
// reads values as the real service does. With a state file it remembers, as the real service does on
// the device, the active and last fetched values, the fetch information and the throttle end across
// runs: a start inside a throttle window is refused without a request, and the last active values read
// back before any fetch.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/sdk/IRemoteConfigService.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {

class DesktopRemoteConfig final : public IRemoteConfigService {
 public:
  static constexpr std::chrono::milliseconds FETCH_TIMEOUT{60'000};
  static constexpr std::chrono::milliseconds CONNECT_TIMEOUT{10'000};
  // How long a 429 reply without a usable Retry-After throttles.
  static constexpr std::chrono::seconds DEFAULT_THROTTLE{60};
  static constexpr std::size_t MAX_REPLY_BYTES = 1024 * 1024;

  struct Options {
    // The configuration's address; empty: every fetch fails without a request.
    std::string url;
    std::chrono::milliseconds fetchTimeout = FETCH_TIMEOUT;
    std::chrono::seconds defaultThrottle = DEFAULT_THROTTLE;
    HttpClientOptions http;
    // Writes a line for each failed fetch saying why (the kit's own lines say only that it failed).
    bool logFailures = true;
    // Where the values and the fetch information are kept across runs (STATE_FILE_NAME in the data
    // directory for the game); empty: in memory only.
    std::filesystem::path stateFile;
  };

  static constexpr const char* STATE_FILE_NAME = "remote_config_state.json";

  // Reads the state file back at once (a missing file is a first run; an unreadable or malformed one
  // is logged and replaced at the next change). Later writes run on the worker.
  explicit DesktopRemoteConfig(Options options, std::shared_ptr<SdkWorker> worker = nullptr);
  // Stops a fetch in progress (its transfer is aborted); completions not yet run are not run. A change
  // whose write had not run yet is written before it returns.
  ~DesktopRemoteConfig() override;

  void SetDefaults(const RemoteDefaults& defaults) override;
  void FetchAsync(std::chrono::seconds cacheExpiration, FetchDone onDone) override;
  [[nodiscard]] RemoteConfigInfo Info() const override;
  bool ActivateAsync() override;
  [[nodiscard]] std::vector<std::string> Keys() const override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  [[nodiscard]] ConfigValue GetValue(std::string_view key) const override;

  // Requests sent to the server so far.
  [[nodiscard]] int RequestCount() const;

  // The text a boolean default is stored as: "true" or "false".
  [[nodiscard]] static std::string DefaultText(const RemoteDefault& value);

 private:
  struct State;
  static void Fetch(State& state, const Options& options, std::chrono::seconds cacheExpiration,
                    const FetchDone& onDone);
  // Writes the state file when something changed since the last write; any thread, one at a time.
  static void Save(State& state);
  static void Load(State& state);

  Options options_;
  std::shared_ptr<SdkWorker> worker_;
  std::shared_ptr<State> state_;
};

}  // namespace sixths
