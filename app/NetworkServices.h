// Everything the game needs to reach its servers, set up from the settings before the scene starts:
// the device's network as the kit sees it, the embedded development server (unless real addresses
// are set), the server addresses, the HTTP client polled by the frame loop, and the Firebase
// stand-ins. The application owns one for the length of a run; its destructor undoes it all.
#pragma once

#include <filesystem>
#include <memory>

#include "app/Settings.h"
#include "platform/engine/Result.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerAddresses.h"
#include "tools/devserver/DevServer.h"

namespace sixths {

class SdkWorker;

class NetworkServices {
 public:
  // Files named by the settings are looked for relative to `settingsFolder`. Fails when the embedded
  // server cannot listen or a file it should serve is unreadable or malformed.
  [[nodiscard]] static Result<std::unique_ptr<NetworkServices>> Start(const Settings& settings,
                                                                      const std::filesystem::path& settingsFolder);
  ~NetworkServices();
  NetworkServices(const NetworkServices&) = delete;
  NetworkServices& operator=(const NetworkServices&) = delete;

  // Frames on a manual clock may wait this long for outstanding network or SDK work, so that loopback
  // replies keep pace with a simulation that runs many frames per real millisecond.
  static constexpr std::chrono::microseconds MANUAL_CLOCK_IO_WAIT{1000};

  // How long a frame on a manual clock waits for a simulated player's outstanding requests and
  // Firebase jobs before it gives up on them (and logs it): never, for a reachable server.
  static constexpr std::chrono::seconds SIMULATION_IO_LIMIT{30};

  // Polls the HTTP client once per frame (Engine::Reset removes the hook). With `manualClock`, a frame
  // with network or SDK work outstanding first waits up to MANUAL_CLOCK_IO_WAIT for it; with
  // `waitForAnswers` as well, until all of it is done, so that the clock stands still while a request
  // is out and every reply lands at the same game time on every run. Logs where the embedded server
  // listens (or that it is down).
  void AttachToFrameLoop(bool manualClock, bool waitForAnswers = false);

  [[nodiscard]] HttpClient& client() { return *client_; }
  // The embedded server, or nullptr when disabled or down.
  [[nodiscard]] DevServer* embedded() { return server_ && server_->IsRunning() ? server_.get() : nullptr; }
  [[nodiscard]] const ServerAddresses& addresses() const { return addresses_; }

 private:
  NetworkServices() = default;
  Result<void> StartEmbedded(const EmbeddedServerRecord& record, const std::filesystem::path& settingsFolder);

  std::unique_ptr<DevServer> server_;
  std::unique_ptr<HttpClient> client_;
  std::shared_ptr<SdkWorker> firebaseWorker_;
  ServerAddresses addresses_;
  std::string announcement_;
};

}  // namespace sixths
