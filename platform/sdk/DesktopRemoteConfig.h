// The desktop stand-in for the remote-configuration service: fetches a JSON map of key to text from
// a configured address over HTTP(S) on the Firebase worker thread, keeps defaults, fetched and active
// values, reports the last fetch (a 429 reply throttles further fetches until its Retry-After), and
// reads values as the real service does.
#pragma once

#include <atomic>
#include <chrono>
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
  };

  explicit DesktopRemoteConfig(Options options, std::shared_ptr<SdkWorker> worker = nullptr);
  // Stops a fetch in progress (its transfer is aborted); completions not yet run are not run.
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

  Options options_;
  std::shared_ptr<SdkWorker> worker_;
  std::shared_ptr<State> state_;
};

}  // namespace sixths
