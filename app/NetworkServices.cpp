#include "app/NetworkServices.h"

#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/DesktopFirebaseAnalytics.h"
#include "platform/sdk/DesktopFirebaseApp.h"
#include "platform/sdk/DesktopRemoteConfig.h"
#include "platform/sdk/SdkWorker.h"
#include "tools/devserver/RemoteConfigTemplate.h"

namespace sixths {

namespace {

// Reads the bytes unchanged, in binary mode. An empty file is a success with empty text; only a
// file that cannot be opened gives an error.
Result<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{fmt::format("{}: cannot be read", path.string())};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A relative file is looked for beside the settings file, then in the default config folder (a copy
// of the settings elsewhere still finds the files shipped with it).
std::filesystem::path Resolve(const std::filesystem::path& folder, const std::string& file) {
  const std::filesystem::path path(file);
  if (path.is_absolute()) return path;
  // The error-code overload of exists does not throw, so a path that cannot be examined counts as
  // not found.
  std::error_code ignored;
  if (std::filesystem::exists(folder / path, ignored)) return folder / path;
  if (const auto defaults = Settings::DefaultFile(); defaults) {
    const auto shipped = defaults.Value().parent_path() / path;
    if (std::filesystem::exists(shipped, ignored)) return shipped;
  }
  // Found in neither place: the path beside the settings file is returned, so the reader's error
  // names that location.
  return folder / path;
}

}  // namespace

Result<std::unique_ptr<NetworkServices>> NetworkServices::Start(const Settings& settings,
                                                                const std::filesystem::path& settingsFolder,
                                                                EmbeddedServerHost* host) {
  std::unique_ptr<NetworkServices> services(new NetworkServices());

  // The device's network as the kit sees it.
  const auto reachability = Reachability::ParseSetting(settings.sdk.network.reachability);
  Reachability::Force(reachability ? reachability.Value() : std::nullopt);
  std::vector<NetworkInterface> extra;
  for (const auto& name : settings.sdk.network.extraInterfaces) extra.push_back(NetworkInterface::Active(name));
  NetworkInterfaces::Add(std::move(extra));

  // The servers: the addresses set, the embedded server for those left empty.
  const ServersSection& servers = settings.servers;
  if (servers.embedded.enabled) {
    if (auto started = services->StartEmbedded(servers.embedded, settingsFolder, host); !started) {
      return Error{started.ErrorMessage()};
    }
  }
  const DevServer* server = services->sharedServer_ != nullptr ? services->sharedServer_ : services->server_.get();
  const std::string base = server != nullptr ? fmt::format("http://{}:{}", DevServer::LOOPBACK, server->Port()) : std::string();
  const auto pick = [&base](const std::string& set, const std::string& path) {
    return !set.empty() ? set : base.empty() ? std::string() : base + path;
  };
  services->addresses_ = {pick(servers.rewardServer, ""), pick(servers.consentTexts, ""),
                          pick(servers.consentStorage, ""), pick(servers.remoteConfig, DevServer::REMOTE_CONFIG_PATH)};
  ServerAddresses::Set(services->addresses_);

  HttpClientOptions http;
  http.caFile = servers.caFile.empty() ? std::string() : Resolve(settingsFolder, servers.caFile).string();
  services->client_ = std::make_unique<HttpClient>(http);
  HttpClient::SetDefault(services->client_.get());

  // Firebase: the app and the remote configuration share one worker thread, as the SDK does.
  services->firebaseWorker_ = std::make_shared<SdkWorker>("firebase");
  DesktopFirebaseApp::Options app;
  for (const auto& name : settings.sdk.firebase.dependencyResults) {
    if (const auto status = DependencyStatusFromName(name)) app.results.push_back(*status);
  }
  app.latency = std::chrono::milliseconds(static_cast<long>(settings.sdk.firebase.checkSeconds * 1000.f));
  IFirebaseApp::Install(std::make_shared<DesktopFirebaseApp>(app, services->firebaseWorker_));
  DesktopRemoteConfig::Options remote;
  remote.url = services->addresses_.remoteConfig;
  remote.fetchTimeout = std::chrono::milliseconds(static_cast<long>(settings.sdk.firebase.fetchTimeoutSeconds * 1000.f));
  remote.http = http;
  remote.stateFile = DataDirectory::Get() / DesktopRemoteConfig::STATE_FILE_NAME;
  IRemoteConfigService::Install(std::make_shared<DesktopRemoteConfig>(remote, services->firebaseWorker_));
  IFirebaseAnalytics::Install(std::make_shared<DesktopFirebaseAnalytics>(DataDirectory::Get()));
  return services;
}

Result<EmbeddedDocuments> EmbeddedDocuments::Read(const EmbeddedServerRecord& record,
                                                  const std::filesystem::path& settingsFolder) {
  EmbeddedDocuments documents;
  if (!record.remoteConfigTemplate.empty()) {
    const auto path = Resolve(settingsFolder, record.remoteConfigTemplate);
    auto text = ReadFile(path);
    if (!text) return Error{"servers.embedded.remoteConfigTemplate: " + text.ErrorMessage()};
    auto values = RemoteConfigTemplate::Resolve(text.Value(), {record.conditions.begin(), record.conditions.end()});
    if (!values) return Error{fmt::format("servers.embedded.remoteConfigTemplate: {}: {}", path.string(), values.ErrorMessage())};
    documents.remoteConfig = std::move(values).Value();
  } else if (!record.remoteConfigFile.empty()) {
    const auto path = Resolve(settingsFolder, record.remoteConfigFile);
    auto text = ReadFile(path);
    if (!text) return Error{"servers.embedded.remoteConfigFile: " + text.ErrorMessage()};
    auto values = RemoteConfigTemplate::ParseMap(text.Value());
    if (!values) return Error{fmt::format("servers.embedded.remoteConfigFile: {}: {}", path.string(), values.ErrorMessage())};
    documents.remoteConfig = std::move(values).Value();
  }
  if (!record.consentFile.empty()) {
    auto text = ReadFile(Resolve(settingsFolder, record.consentFile));
    if (!text) return Error{"servers.embedded.consentFile: " + text.ErrorMessage()};
    documents.consentText = std::move(text).Value();
  }
  return documents;
}

void EmbeddedDocuments::ServeOn(DevServer& server, const EmbeddedServerRecord& record) const {
  // Every document and reply is set, not only those the record changes: a server kept from an
  // earlier run must not serve that run's.
  std::map<std::string, std::string> remote = remoteConfig;
  for (const auto& [key, value] : record.remoteConfigOverrides) remote[key] = value;
  server.SetRemoteConfig(std::move(remote));
  server.SetConsentText(consentText ? *consentText : DevServer::DefaultConsentText());
  server.SetValidUser(record.validUser);
  for (const DevRoute route : ALL_DEV_ROUTES) server.ResetReply(route);
  if (!record.validUserBody.empty() || record.validUserDelaySeconds > 0.f) {
    DevReply reply;
    if (!record.validUserBody.empty()) reply.body = record.validUserBody;
    reply.delay = std::chrono::milliseconds(static_cast<long>(record.validUserDelaySeconds * 1000.f));
    server.SetReply(DevRoute::ValidUser, std::move(reply));
  }
}

Result<void> NetworkServices::StartEmbedded(const EmbeddedServerRecord& record, const std::filesystem::path& settingsFolder,
                                            EmbeddedServerHost* host) {
  if (host != nullptr && !record.down) {
    auto served = host->Serve(record, settingsFolder);
    if (!served) return Error{served.ErrorMessage()};
    sharedServer_ = served.Value();
    announcement_ = fmt::format("Servers: the embedded server listens at {}", sharedServer_->BaseUrl());
    return {};
  }
  auto documents = EmbeddedDocuments::Read(record, settingsFolder);
  if (!documents) return Error{documents.ErrorMessage()};
  server_ = std::make_unique<DevServer>();
  documents.Value().ServeOn(*server_, record);
  const auto port = server_->Start(record.port);
  if (!port) return Error{"servers.embedded: " + port.ErrorMessage()};
  if (record.down) {
    // The address stays in use by the kit, and nothing answers there.
    server_->Stop();
    announcement_ = fmt::format("Servers: the embedded server at {} is down (servers.embedded.down)", server_->BaseUrl());
  } else {
    announcement_ = fmt::format("Servers: the embedded server listens at {}", server_->BaseUrl());
  }
  return {};
}

EmbeddedServerHost::~EmbeddedServerHost() {
  // A forked child holds a copy of the server without its threads: only the process that started it
  // stops it.
  if (server_ && owner_ != ::getpid()) (void)server_.release();
}

Result<DevServer*> EmbeddedServerHost::Serve(const EmbeddedServerRecord& record, const std::filesystem::path& settingsFolder) {
  if (server_ && owner_ != ::getpid()) (void)server_.release();
  // The files are read again only when the record names others (or the same ones elsewhere).
  std::string readFor = fmt::format("{}\n{}\n{}\n{}", settingsFolder.string(), record.remoteConfigTemplate,
                                    record.remoteConfigFile, record.consentFile);
  for (const std::string& condition : record.conditions) readFor += "\n" + condition;
  if (!documents_ || readFor != readFor_) {
    auto documents = EmbeddedDocuments::Read(record, settingsFolder);
    if (!documents) return Error{documents.ErrorMessage()};
    documents_ = std::move(documents).Value();
    readFor_ = std::move(readFor);
  }
  if (server_ && (!server_->IsRunning() || record.port != port_)) server_.reset();
  if (!server_) {
    server_ = std::make_unique<DevServer>();
    owner_ = ::getpid();
    port_ = record.port;
  }
  server_->ClearRequests();
  documents_->ServeOn(*server_, record);
  if (!server_->IsRunning()) {
    const auto port = server_->Start(record.port);
    if (!port) {
      server_.reset();
      return Error{"servers.embedded: " + port.ErrorMessage()};
    }
  }
  return server_.get();
}

// Chooses how a frame treats outstanding work. With a real clock it only polls; with a manual
// clock it waits up to MANUAL_CLOCK_IO_WAIT each for the client and the worker; with
// waitForAnswers as well, up to SIMULATION_IO_LIMIT each. waitForAnswers has no effect without the
// manual clock.
void NetworkServices::AttachToFrameLoop(bool manualClock, bool waitForAnswers) {
  if (!announcement_.empty()) Debug::Log(announcement_);
  // The hook keeps bare pointers, so the frame loop must not run it once this object is gone.
  HttpClient* client = client_.get();
  SdkWorker* firebase = firebaseWorker_.get();
  const bool waitAll = manualClock && waitForAnswers;
  Engine::AddPollHook(
      [client, firebase, manualClock, waitAll] {
        if (waitAll) {
          // The Firebase jobs first: a fetch they run may be what the client waits for.
          if (firebase->Busy() && !firebase->WaitIdle(SIMULATION_IO_LIMIT)) {
            Debug::LogError("Network: the Firebase stand-ins did not finish their work in time; the frame goes on");
          }
          if (client->Pending() > 0 && !client->WaitForAllResults(SIMULATION_IO_LIMIT)) {
            Debug::LogError("Network: requests still unanswered after the wait; the frame goes on");
          }
        } else if (manualClock) {
          // Running out of time is no error here: the work stays outstanding, and the due check
          // below asks for another frame.
          if (client->Pending() > 0) client->WaitForResults(MANUAL_CLOCK_IO_WAIT);
          if (firebase->Busy()) firebase->WaitIdle(MANUAL_CLOCK_IO_WAIT);
        }
        // Polls in every mode, and after the waits, so that what arrived during them can be
        // handled in this frame.
        client->Poll();
      },
      // Work on its way needs every frame; none, none at all.
      [client, firebase] { return client->Pending() > 0 || firebase->Busy() ? FrameDue::Now() : FrameDue::Never(); });
}

// Takes things down in reverse: the Firebase slots are emptied before the worker is let go, the
// default client is cleared before the client is destroyed, and the server stops once its client
// is gone. This also runs after a failed Start, when the worker and client are still null.
NetworkServices::~NetworkServices() {
  IFirebaseAnalytics::Install(nullptr);
  IRemoteConfigService::Install(nullptr);
  IFirebaseApp::Install(nullptr);
  firebaseWorker_.reset();
  HttpClient::SetDefault(nullptr);
  client_.reset();
  if (server_) server_->Stop();
  ServerAddresses::Set({});
  NetworkInterfaces::Reset();
  Reachability::Force(std::nullopt);
}

}  // namespace sixths
