// HTTPS for the development server, on the HTTP library's TLS server. Kept out of the plain engine's
// library: that library initialises OpenSSL before main in every process that links it.
#include <fmt/format.h>
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string_view>
#include <thread>

#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

// The HTTPS server runs on the library's own pool, with its per-read time-outs.
constexpr std::size_t TLS_THREADS = 4;
constexpr time_t TLS_KEEP_ALIVE_SECONDS = 2;
// Entries the library adds to a request's headers; they are not what the client sent.
constexpr std::string_view LIBRARY_HEADERS[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
constexpr const char* ANY_PATH = R"(.*)";

class TlsHttpEngine final : public DevHttpEngine {
 public:
  TlsHttpEngine(std::unique_ptr<httplib::SSLServer> server, DevHttpHandler handler, std::size_t maxBodyBytes)
      : server_(std::move(server)), handler_(std::move(handler)) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(TLS_THREADS); };
    server_->set_keep_alive_timeout(TLS_KEEP_ALIVE_SECONDS);
    server_->set_payload_max_length(maxBodyBytes);
    // Without it every reply waits for the client's delayed ACK, about 40 ms.
    server_->set_tcp_nodelay(true);
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); };
    server_->Get(ANY_PATH, serve);
    server_->Post(ANY_PATH, serve);
    server_->Put(ANY_PATH, serve);
    server_->Delete(ANY_PATH, serve);
    server_->Patch(ANY_PATH, serve);
    server_->Options(ANY_PATH, serve);
  }

  ~TlsHttpEngine() override { Stop(); }

  Result<int> Start(const char* host, int port) override {
    // The library listens with a backlog of 5, which drops a burst of connections (the client then
    // waits a second to retry); the socket is noted here so that the backlog can be raised.
    int listeningSocket = -1;
    server_->set_socket_options([&listeningSocket](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
      listeningSocket = sock;
    });
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return Error{fmt::format("could not listen on {}:{}", host, port)};
    if (listeningSocket >= 0) ::listen(listeningSocket, SOMAXCONN);
    // Connections made before the loop runs wait in the listening socket's backlog.
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      listenEnded_ = true;
    });
    return bound;
  }

  void Stop() override {
    if (!thread_.joinable()) return;
    // The library ignores stop() until its loop runs; the loop starts at once, so this wait is short.
    while (!server_->is_running() && !listenEnded_) std::this_thread::yield();
    server_->stop();
    thread_.join();
  }

 private:
  void Serve(const httplib::Request& in, httplib::Response& out) {
    DevHttpRequest request{in.method, in.target, in.path, {}, {}, in.body};
    for (const auto& [name, value] : in.params) request.params.emplace(name, value);
    for (const auto& [name, value] : in.headers) {
      if (std::find(std::begin(LIBRARY_HEADERS), std::end(LIBRARY_HEADERS), name) == std::end(LIBRARY_HEADERS)) {
        request.headers.emplace_back(name, value);
      }
    }
    DevHttpResponse response;
    handler_(request, response);
    if (response.drop) {
      if (in.ssl != nullptr) ::shutdown(SSL_get_fd(in.ssl), SHUT_RDWR);
      return;
    }
    out.status = response.status;
    for (const auto& [name, value] : response.headers) out.set_header(name, value);
    if (response.truncate) {
      // The provider sends half and fails, which closes the connection.
      const std::size_t size = std::max<std::size_t>(response.body.size(), 2);
      out.set_content_provider(size, response.contentType,
                               [body = std::move(response.body), size](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), std::min(body.size(), size / 2));
                                 return false;
                               });
      return;
    }
    if (response.contentType.empty()) {
      out.body = std::move(response.body);
    } else {
      out.set_content(std::move(response.body), response.contentType);
    }
  }

  std::unique_ptr<httplib::SSLServer> server_;
  DevHttpHandler handler_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
};

}  // namespace

void DevServer::UseTls(std::string certificateFile, std::string keyFile) {
  certificateFile_ = std::move(certificateFile);
  keyFile_ = std::move(keyFile);
  tlsEngine_ = [certificate = certificateFile_, key = keyFile_,
                maxBody = limits_.maxBodyBytes](DevHttpHandler handler) -> Result<std::unique_ptr<DevHttpEngine>> {
    auto server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!server->is_valid()) {
      return Error{fmt::format("cannot serve HTTPS with the certificate {} and the key {}", certificate, key)};
    }
    return std::unique_ptr<DevHttpEngine>(std::make_unique<TlsHttpEngine>(std::move(server), std::move(handler), maxBody));
  };
}

}  // namespace sixths
