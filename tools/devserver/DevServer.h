// A loopback HTTP server that plays the three servers the kit talks to: the consent-text server, the
// remote-configuration service and the reward server. The application embeds it for a run that needs
// no other process, tests start it on an ephemeral port, and sixths-devserver runs it on its own.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Result.h"
#include "tools/devserver/DevReply.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sixths {

// One request the server received.
struct DevRequestRecord {
  DevRoute route;
  std::string method;
  // Path and query as sent, e.g. "/games/progress?game_id=a&gaid=b&score=3&is_new_record=True".
  std::string target;
  std::string path;
  std::multimap<std::string, std::string> query;
  std::multimap<std::string, std::string> headers;
  std::string body;
};

class DevServer {
 public:
  // The paths served. The consent document answers at both of its paths.
  static constexpr const char* CONSENT_PATH_KVR = "/gdpr_consent_games_2/gdpr_game_data_kvr.json";
  static constexpr const char* CONSENT_PATH_DORVEL = "/public-ostrel/docs/gdpr_consent.json";
  static constexpr const char* REMOTE_CONFIG_PATH = "/remote-config";
  static constexpr const char* VALID_USER_PATH = "/c/s";
  static constexpr const char* PROGRESS_PREFIX = "/games/";
  // Lists what the server recorded, as JSON: every request, or the progress reports.
  static constexpr const char* LIST_REQUESTS_PATH = "/_devserver/requests";
  static constexpr const char* LIST_PROGRESS_PATH = "/_devserver/progress";
  static constexpr const char* LOOPBACK = "127.0.0.1";

  DevServer();
  // Stops the server if it runs.
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves on a background thread.
  // Returns the port in use, or why it could not listen.
  Result<int> Start(int port = 0);
  // Stops listening and waits for the handlers; a delayed reply is cut short. Safe to call twice.
  void Stop();
  [[nodiscard]] bool IsRunning() const { return running_.load(); }
  [[nodiscard]] int Port() const { return port_; }
  // "http://127.0.0.1:<port>".
  [[nodiscard]] std::string BaseUrl() const;

  // The documents. The defaults are a small consent document, an empty configuration and a valid user.
  void SetConsentText(std::string json);
  void SetRemoteConfig(std::map<std::string, std::string> values);
  // Serves `body` exactly as the remote configuration, for malformed or odd replies.
  void SetRemoteConfigBody(std::string body);
  // The "/c/s" answer: {"isValidUser": valid}.
  void SetValidUser(bool valid);

  // The reply a route gives from now on. A body-less reply keeps the route's document.
  void SetReply(DevRoute route, DevReply reply);
  // A reply given once, before the standing one; several queue in order.
  void QueueReply(DevRoute route, DevReply reply);
  // Back to the plain 200 reply with the route's document, dropping queued replies.
  void ResetReply(DevRoute route);

  // Echoes each request on standard output (the command-line server turns this on).
  void SetEcho(bool echo) { echo_ = echo; }

  [[nodiscard]] std::vector<DevRequestRecord> Requests() const;
  [[nodiscard]] std::vector<DevRequestRecord> Requests(DevRoute route) const;
  // The targets of the progress reports, in arrival order.
  [[nodiscard]] std::vector<std::string> ProgressReports() const;
  void ClearRequests();

  [[nodiscard]] static std::string DefaultConsentText();

 private:
  struct RouteState {
    DevReply standing;
    std::deque<DevReply> queued;
  };

  void Handle(DevRoute route, const httplib::Request& request, httplib::Response& response);
  void List(bool progressOnly, httplib::Response& response) const;
  DevReply NextReply(DevRoute route);
  std::string Document(DevRoute route) const;
  void Wait(std::chrono::milliseconds delay) const;

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> echo_{false};
  int port_ = 0;

  mutable std::mutex mutex_;
  std::map<DevRoute, RouteState> routes_;
  std::string consentText_;
  std::string remoteConfigBody_;
  bool validUser_ = true;
  std::vector<DevRequestRecord> requests_;
};

}  // namespace sixths
