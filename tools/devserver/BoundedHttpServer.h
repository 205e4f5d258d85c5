// The development server's plain HTTP/1.1 engine, written so that no client can hold the server.
// One thread accepts; one poller waits for every connection until it has sent a whole request head
// (or drops it when it takes longer than the client timeout); only then does a worker, one of a few
// started as they are needed, read the body (within its own time limit) and run the handler. Slow
// or idle clients therefore cost a descriptor, never a worker. It links no HTTP or TLS library, so
// the game that embeds the server starts without either. DevServer is the one caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "tools/devserver/DevHttp.h"

namespace sixths {

struct BoundedHttpLimits {
  // Time a client has to send a whole request head, from its connect or from the end of the
  // previous reply on the same connection (so also how long an idle kept-alive connection stays).
  std::chrono::milliseconds clientTimeout{5000};
  // Time the rest of a request (its body) has to arrive once its head is in, and each write has to
  // make progress.
  std::chrono::milliseconds requestTimeout{10'000};
  // Request bodies longer than this are refused with 413 (before they are sent, when the client
  // waits for "100 Continue"). A chunked body that runs past it fails the request and closes the
  // connection without a reply.
  std::size_t maxBodyBytes = 1024u * 1024u;
  // Workers started at most; the first starts with the first request.
  std::size_t workers = 4;
};

class BoundedHttpServer final : public DevHttpEngine {
 public:
  BoundedHttpServer(BoundedHttpLimits limits, DevHttpHandler handler);
  ~BoundedHttpServer() override;
  BoundedHttpServer(const BoundedHttpServer&) = delete;
  BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

  // Binds, listens with the system's largest backlog and starts the accepting thread (the only
  // thread started here). Once only.
  Result<int> Start(const char* host, int port) override;
  void Stop() override;

 private:
  class Hub;
  void Accept();

  std::unique_ptr<Hub> hub_;
  int listenFd_ = -1;
  std::thread acceptor_;
};

}  // namespace sixths
