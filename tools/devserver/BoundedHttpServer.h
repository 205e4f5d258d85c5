// The development server's HTTP engine: cpp-httplib's parsing and routing, with its own handling of
// connections so that no client can hold the server. One poller thread waits for every connection
// until it has sent a whole request head (or drops it when it takes longer than the client timeout);
// only then does a worker, one of a few started as they are needed, read the body (within its own
// time limit) and run the handler. Slow or idle clients therefore cost a descriptor, never a worker.
// DevServer is the one caller.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace sixths {

struct BoundedHttpLimits {
  // Time a client has to send a whole request head, from its connect or from the end of the
  // previous reply on the same connection (so also how long an idle kept-alive connection stays).
  std::chrono::milliseconds clientTimeout{5000};
  // Time the rest of a request (its body) has to arrive once its head is in, and each write has to
  // make progress.
  std::chrono::milliseconds requestTimeout{10'000};
  // Request bodies longer than this are refused with 413 (before they are sent, when the client
  // waits for "100 Continue"). A body of unknown length is read up to about twice this, then the
  // request fails and the connection closes.
  std::size_t maxBodyBytes = 1024u * 1024u;
  // Workers started at most; the first starts with the first request.
  std::size_t workers = 4;
};

class BoundedHttpServer final : public httplib::Server {
 public:
  explicit BoundedHttpServer(BoundedHttpLimits limits);
  ~BoundedHttpServer() override;

  // For a handler: closes the connection of the request it is answering, so the client gets no reply
  // at all. Does nothing outside a handler of this server.
  static void DropCurrentConnection();

 private:
  class Hub;
  // Called by the accept loop (inline, through the task queue below) with each new connection.
  bool process_and_close_socket(socket_t sock) override;

  std::unique_ptr<Hub> hub_;
};

}  // namespace sixths
