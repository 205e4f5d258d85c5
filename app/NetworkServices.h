// Everything the game needs to reach its servers, set up from the settings before the scene starts:
// the device's network as the kit sees it, the embedded development server (unless real addresses
// are set), the server addresses, the HTTP client polled by the frame loop, and the Firebase
// stand-ins. The application owns one for the length of a run; its destructor undoes it all.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "platform/engine/Result.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerAddresses.h"
#include "tools/devserver/DevServer.h"

namespace sixths {

class SdkWorker;

// What the embedded server serves from the files an embedded-server record names (the remote
// configuration before the record's overrides, the consent text), read once and served by any server.
struct EmbeddedDocuments {
  std::map<std::string, std::string> remoteConfig;
  // Absent: the server's own sample.
  std::optional<std::string> consentText;

  // Fails when a file is unreadable or malformed, naming the setting and the file.
  [[nodiscard]] static Result<EmbeddedDocuments> Read(const EmbeddedServerRecord& record,
                                                      const std::filesystem::path& settingsFolder);
  // Sets every document and reply of `server` to what these and the record say.
  void ServeOn(DevServer& server, const EmbeddedServerRecord& record) const;
};

// An embedded server kept running from one run to the next in one process (the simulator's sessions,
// one after another): started by the first run that asks for it and never stopped by a run; each run
// sets its documents and replies again, and the files are read again only when a record names others.
// A record that wants the server down is not served from here. Main thread only.
class EmbeddedServerHost {
 public:
  EmbeddedServerHost() = default;
  ~EmbeddedServerHost();
  EmbeddedServerHost(const EmbeddedServerHost&) = delete;
  EmbeddedServerHost& operator=(const EmbeddedServerHost&) = delete;

  // The running server, serving what `record` says; fails as a start of a server of its own would.
  [[nodiscard]] Result<DevServer*> Serve(const EmbeddedServerRecord& record, const std::filesystem::path& settingsFolder);

 private:
  std::unique_ptr<DevServer> server_;
  // The process that started the server: a forked child has the object but not its threads.
  int owner_ = 0;
  int port_ = 0;
  std::optional<EmbeddedDocuments> documents_;
  // The folder and file names the documents were read for.
  std::string readFor_;
};

class NetworkServices {
 public:
  // Files named by the settings are looked for relative to `settingsFolder`. Fails when the embedded
  // server cannot listen or a file it should serve is unreadable or malformed. With a host, the
  // embedded server is the host's, which outlives these services; without, they own one.
  [[nodiscard]] static Result<std::unique_ptr<NetworkServices>> Start(const Settings& settings,
                                                                      const std::filesystem::path& settingsFolder,
                                                                      EmbeddedServerHost* host = nullptr);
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
  [[nodiscard]] DevServer* embedded() {
    if (sharedServer_ != nullptr) return sharedServer_;
    return server_ && server_->IsRunning() ? server_.get() : nullptr;
  }
  [[nodiscard]] const ServerAddresses& addresses() const { return addresses_; }

 private:
  NetworkServices() = default;
  Result<void> StartEmbedded(const EmbeddedServerRecord& record, const std::filesystem::path& settingsFolder,
                             EmbeddedServerHost* host);

  std::unique_ptr<DevServer> server_;
  // The host's server, when one serves these services.
  DevServer* sharedServer_ = nullptr;
  std::unique_ptr<HttpClient> client_;
  std::shared_ptr<SdkWorker> firebaseWorker_;
  ServerAddresses addresses_;
  std::string announcement_;
};

}  // namespace sixths
