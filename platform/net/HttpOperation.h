// The caller's handle on one request sent through HttpClient, polled like the engine's web requests:
// isDone() turns true in the HttpClient::Poll() that delivers the result, on the polling thread.
// Read it only on that thread; the worker never touches it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/net/HttpResponse.h"

namespace sixths {

class HttpOperation {
 public:
  [[nodiscard]] bool isDone() const { return done_; }
  // The outcome; meaningful once isDone() is true.
  [[nodiscard]] const HttpResponse& Response() const { return response_; }
  [[nodiscard]] std::uint64_t Id() const { return id_; }
  // Asks the client to stop the transfer. The result (Cancelled, or the real one if the transfer had
  // already ended) arrives with a later Poll(). Does nothing once done or after the client is gone.
  void Cancel();

 private:
  friend class HttpClient;
  void Complete(HttpResponse response) {
    response_ = std::move(response);
    done_ = true;
  }

  std::uint64_t id_ = 0;
  bool done_ = false;
  HttpResponse response_;
  std::function<void(std::uint64_t)> cancel_;
};

}  // namespace sixths
