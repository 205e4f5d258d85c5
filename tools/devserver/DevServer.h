// A loopback HTTP server that plays the three servers the kit talks to: the consent-text server, the
// remote-configuration service and the reward server. The application embeds it for a run that needs
// no other process, tests start it on an ephemeral port, and sixths-devserver runs it on its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "tools/devserver/DevHttp.h"
#include "tools/devserver/DevReply.h"

namespace sixths {

// One request the server received.
struct DevRequestRecord {
  DevRoute route;
  std::string method;
  // Path and query as sent, e.g. "/games/progress?game_id=a&gaid=b&score=3&is_new_record=True".
  std::string target;
  std::string path;
  std::multimap<std::string, std::string> query;
  // The headers the client sent (none of the server library's own bookkeeping entries).
  std::multimap<std::string, std::string> headers;
  // The body, cut to DevServerLimits::logBodyBytes; bodyBytes is its whole length.
  std::string body;
  std::size_t bodyBytes = 0;
};

// What bounds the server's memory and time per client, so that a long run or a hostile client cannot
// grow it or hold it.
struct DevServerLimits {
  // Larger request bodies are refused with 413.
  std::size_t maxBodyBytes = 1024 * 1024;
  // The request log keeps this many recent requests, each body cut to logBodyBytes.
  std::size_t logEntries = 1000;
  std::size_t logBodyBytes = 4096;
  // A client has clientTimeout to send a whole request head (from connecting, or from the previous
  // reply), and requestTimeout for the rest of it; slower clients are dropped.
  std::chrono::milliseconds clientTimeout{5000};
  std::chrono::milliseconds requestTimeout{10'000};
  // Threads that run handlers, started as requests come; slow clients never hold one.
  std::size_t workers = 4;
  // The record of accepted progress reports keeps this many, the oldest let go first.
  std::size_t reportEntries = 100'000;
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
  // Lists the progress reports the server accepted (answered with success), in arrival order.
  static constexpr const char* LIST_REPORTS_PATH = "/_devserver/reports";
  static constexpr const char* LOOPBACK = "127.0.0.1";

  explicit DevServer(DevServerLimits limits = {});
  // Stops the server if it runs.
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Serves HTTPS from the next Start with this certificate chain and private key (PEM files).
  // Defined in DevServerTls.cpp (library sixths_devserver_tls), so that a program that never serves
  // HTTPS, such as the game with its embedded server, links no TLS library.
  void UseTls(std::string certificateFile, std::string keyFile);

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves on a background thread.
  // Returns the port in use, or why it could not listen. The port is bound before it returns, so a
  // request sent at once is answered, but nothing waits for the serving thread: start-up costs one
  // thread, and the rest start with the first requests.
  Result<int> Start(int port = 0);
  // Stops listening and waits for the handlers; a delayed reply is cut short. Safe to call twice.
  void Stop();
  [[nodiscard]] bool IsRunning() const { return running_.load(); }
  [[nodiscard]] int Port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://" with TLS).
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

  // Appends each accepted progress report to `file` as one JSON line from now on (the file is
  // created when missing); fails when it cannot be opened for writing.
  [[nodiscard]] Result<std::string> SetReportsFile(const std::string& file);

  // Echoes each request on standard output (the command-line server turns this on).
  void SetEcho(bool echo) { echo_ = echo; }

  // The recent requests (at most DevServerLimits::logEntries), oldest first.
  [[nodiscard]] std::vector<DevRequestRecord> Requests() const;
  [[nodiscard]] std::vector<DevRequestRecord> Requests(DevRoute route) const;
  // Every request received since the start or the last ClearRequests, including those the log let go.
  [[nodiscard]] std::uint64_t RequestCount() const;
  // The targets of the progress reports, in arrival order.
  [[nodiscard]] std::vector<std::string> ProgressReports() const;
  // The targets of the progress reports answered with success (no fault, status below 400): what a
  // real server would have counted. A report the client sends again after a failure shows once.
  [[nodiscard]] std::vector<std::string> AcceptedReports() const;
  void ClearRequests();

  [[nodiscard]] static std::string DefaultConsentText();

 private:
  struct RouteState {
    DevReply standing;
    std::deque<DevReply> queued;
  };

  // The one handler every engine calls: finds the route and answers it (404 for no route).
  void Dispatch(const DevHttpRequest& request, DevHttpResponse& response);
  void Handle(DevRoute route, const DevHttpRequest& request, DevHttpResponse& response);
  void Record(DevRoute route, const DevHttpRequest& request);
  void List(bool progressOnly, DevHttpResponse& response) const;
  void RecordReport(const DevHttpRequest& request);
  void ListReports(DevHttpResponse& response) const;
  DevReply NextReply(DevRoute route);
  std::string Document(DevRoute route) const;
  void Wait(std::chrono::milliseconds delay) const;

  const DevServerLimits limits_;
  std::string certificateFile_;
  std::string keyFile_;
  // Set by UseTls; without it Start serves plain HTTP on BoundedHttpServer.
  DevHttpEngineFactory tlsEngine_;
  std::unique_ptr<DevHttpEngine> engine_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> echo_{false};
  int port_ = 0;

  mutable std::mutex mutex_;
  std::map<DevRoute, RouteState> routes_;
  std::string consentText_;
  std::string remoteConfigBody_;
  bool validUser_ = true;
  std::deque<DevRequestRecord> requests_;
  std::deque<std::string> reports_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> reportsFile_{nullptr, &std::fclose};
  std::uint64_t requestCount_ = 0;
};

}  // namespace sixths
