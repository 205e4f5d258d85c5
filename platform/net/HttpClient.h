// The HTTP client of the whole program: transfers run on one worker thread (libcurl multi interface)
// and their results are handed back by Poll(), which the frame loop calls once per frame, so that no
// completion ever runs on the worker. Kit components send requests and poll the returned operation.
// Also offers blocking transfers on the caller's thread for the few callers that must block.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/net/HttpOperation.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace sixths {

class HttpClient {
 public:
  // Runs on the thread that calls Poll(), with the final result of the request.
  using Completion = std::function<void(const HttpResponse&)>;
  // Bytes received and total (0 while unknown) as they travel, compressed or not; returning false
  // cancels the transfer.
  using DownloadProgress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

  explicit HttpClient(HttpClientOptions options = {});
  // Stops the worker. Requests still running end as Cancelled; their completions are not run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Loads libcurl now. Not needed: the first transfer loads it (on the client's worker, for Send),
  // so that start-up does not wait for it. Thread safe; later calls do nothing.
  static void GlobalInit();

  // Starts a request. Send, Poll and Cancel belong to one thread (the main thread in the game).
  // A request that cannot be sent at all still completes, with its failure, on a later Poll().
  std::shared_ptr<HttpOperation> Send(HttpRequest request, Completion onDone = {});
  // Delivers every result that has arrived since the last call: marks its operation done, then runs
  // its completion. Returns how many results were delivered.
  std::size_t Poll();
  // Requests sent and not yet delivered by Poll().
  [[nodiscard]] std::size_t Pending() const;
  // Blocks until a result is ready for Poll() or `limit` passes; returns whether one is ready. For
  // simulations on a manual clock that let loopback replies keep pace with the frames.
  bool WaitForResults(std::chrono::microseconds limit);
  // Blocks until every request sent has its result ready for Poll() or `limit` passes; returns
  // whether all are ready. For simulated players, whose clock stands still while a request is out.
  bool WaitForAllResults(std::chrono::microseconds limit);

  // The client that the program's components use; set by the application (and by test fixtures).
  [[nodiscard]] static HttpClient* Default();
  static void SetDefault(HttpClient* client);

  // Blocking GET or POST on the calling thread, to memory. `progress` may stop the transfer early.
  [[nodiscard]] static HttpResponse Fetch(HttpRequest request, const HttpClientOptions& options = {},
                                          DownloadProgress progress = {});
  // Blocking download to `file`: written to "<file>.part" and renamed over `file` only when complete,
  // so a failed download leaves any earlier file as it was. The response carries no body.
  [[nodiscard]] static HttpResponse Download(HttpRequest request, const std::filesystem::path& file,
                                             DownloadProgress progress = {},
                                             const HttpClientOptions& options = {});

 private:
  struct Impl;
  void Cancel(std::uint64_t id);

  std::unique_ptr<Impl> impl_;
};

}  // namespace sixths
