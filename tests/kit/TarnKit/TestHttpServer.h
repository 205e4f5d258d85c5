// A cpp-httplib server on 127.0.0.1 with an ephemeral port, run on its own thread for the length of
// a test. Tests add their routes on Server() before Start().
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace sixths {

class TestHttpServer {
 public:
  TestHttpServer() { server_.set_tcp_nodelay(true); }
  ~TestHttpServer() { Stop(); }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  httplib::Server& Server() { return server_; }

  // Binds a free port and serves on a background thread; returns false when no port could be bound.
  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    // The socket listens from the bind on, so requests made before the loop starts simply queue.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server whose loop runs; wait for it so that Stop() can never miss it.
    while (!server_.is_running()) std::this_thread::yield();
    return true;
  }
  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace sixths
