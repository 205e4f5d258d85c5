#include "tools/devserver/BoundedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sixths {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr std::string_view BARE_HEAD_END = "\n\n";
// A head longer than this is handed to the parser anyway, which refuses it.
constexpr std::size_t MAX_HEAD_BYTES = 64 * 1024;
constexpr std::size_t READ_CHUNK = 16 * 1024;
// Requests served on one connection before the server closes it, as the library's own loop does.
constexpr int MAX_REQUESTS_PER_CONNECTION = 100;

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

void Endpoint(int fd, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  const int result = remote ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (result != 0 || address.ss_family != AF_INET) return;
  const auto& in = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof(text));
  ip = text;
  port = ntohs(in.sin_port);
}

// One client connection, owned by the poller while it waits and by one worker while it is served.
struct Connection {
  int fd = -1;
  // Bytes received and not yet parsed; kept across requests, so nothing read ahead is lost.
  std::string pending;
  std::size_t consumed = 0;
  Clock::time_point waitingSince;
  int served = 0;
  bool dropped = false;

  [[nodiscard]] std::string_view Unread() const { return std::string_view(pending).substr(consumed); }
  // The parser also takes bare line feeds, so a head may end either way.
  [[nodiscard]] bool HeadComplete() const {
    const std::string_view unread = Unread();
    return unread.find(HEAD_END) != std::string_view::npos || unread.find(BARE_HEAD_END) != std::string_view::npos ||
           unread.size() >= MAX_HEAD_BYTES;
  }
  void Compact() {
    pending.erase(0, consumed);
    consumed = 0;
  }
};

thread_local Connection* currentConnection = nullptr;

// The library's view of one request on a connection: reads come from the connection's buffer, then
// from the socket, within the request's deadline; the stop event cuts every wait short.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(Connection& connection, const BoundedHttpLimits& limits, int stopFd)
      : c_(connection), limits_(limits), stopFd_(stopFd), deadline_(Clock::now() + limits.requestTimeout) {}

  bool is_readable() const override { return !c_.Unread().empty() || Wait(POLLIN, deadline_); }
  bool is_writable() const override { return Wait(POLLOUT, Clock::now() + limits_.requestTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (c_.Unread().empty()) {
      c_.pending.clear();
      c_.consumed = 0;
      if (!Wait(POLLIN, deadline_)) return Fail();
      c_.pending.resize(READ_CHUNK);
      const ssize_t got = ::recv(c_.fd, c_.pending.data(), READ_CHUNK, MSG_DONTWAIT);
      c_.pending.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      if (got <= 0) return Fail();
    }
    const std::size_t count = std::min(size, c_.Unread().size());
    // A body the library reads without a length check (chunked, or until the end) is cut off here.
    if (read_ + count > MaxRequestBytes()) return Fail();
    std::copy_n(c_.pending.data() + c_.consumed, count, ptr);
    c_.consumed += count;
    read_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (c_.dropped || !Wait(POLLOUT, Clock::now() + limits_.requestTimeout)) return -1;
    const ssize_t sent = ::send(c_.fd, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Endpoint(c_.fd, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Endpoint(c_.fd, false, ip, port); }
  socket_t socket() const override { return c_.fd; }

  // A read failed or hit the limit: whatever is left of the request is unread, so the connection
  // cannot carry another one.
  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  ssize_t Fail() {
    failed_ = true;
    return -1;
  }
  [[nodiscard]] std::size_t MaxRequestBytes() const { return 2 * limits_.maxBodyBytes + MAX_HEAD_BYTES; }

  // Waits for the socket to be ready for `events` until `deadline`; false on time-out, on an error
  // of the socket and when the server stops.
  bool Wait(short events, Clock::time_point deadline) const {
    for (;;) {
      pollfd fds[2] = {{c_.fd, events, 0}, {stopFd_, POLLIN, 0}};
      const int ready = ::poll(fds, 2, Remaining(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || fds[1].revents != 0) return false;
      return (fds[0].revents & events) != 0 || (fds[0].revents & POLLHUP) != 0;
    }
  }

  Connection& c_;
  const BoundedHttpLimits& limits_;
  int stopFd_;
  Clock::time_point deadline_;
  std::size_t read_ = 0;
  bool failed_ = false;
};

}  // namespace

class BoundedHttpServer::Hub {
 public:
  Hub(BoundedHttpServer& server, BoundedHttpLimits limits)
      : server_(server),
        limits_(limits),
        wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  ~Hub() {
    Shutdown();
    ::close(wakeFd_);
    ::close(stopFd_);
  }

  // A new connection from the accept loop: waits in the poller for its first request head.
  void Adopt(int fd) {
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    auto* connection = new Connection{fd, {}, 0, Clock::now(), 0, false};
    std::lock_guard lock(mutex_);
    if (stopping_) {
      Close(connection);
      return;
    }
    if (!poller_.joinable()) poller_ = std::thread([this] { Poll(); });
    Park(connection);
  }

  void Shutdown() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    Signal(stopFd_);
    ready_.notify_all();
    if (poller_.joinable()) poller_.join();
    for (auto& worker : workers_) worker.join();
    std::lock_guard lock(mutex_);
    for (Connection* connection : inbox_) Close(connection);
    for (Connection* connection : queue_) Close(connection);
    inbox_.clear();
    queue_.clear();
  }

 private:
  static void Signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd, &one, sizeof(one));
  }
  static void Close(Connection* connection) {
    ::close(connection->fd);
    delete connection;
  }

  // Hands a connection back to the poller (mutex held).
  void Park(Connection* connection) {
    connection->waitingSince = Clock::now();
    connection->Compact();
    inbox_.push_back(connection);
    Signal(wakeFd_);
  }

  // Queues a connection whose request head is in for a worker, starting one when none is free
  // (mutex held).
  void Dispatch(Connection* connection) {
    queue_.push_back(connection);
    if (idleWorkers_ == 0 && workers_.size() < std::max<std::size_t>(1, limits_.workers)) {
      workers_.emplace_back([this] { Work(); });
    } else {
      ready_.notify_one();
    }
  }

  // The poller: reads what each waiting connection sends until its head is complete, then queues it;
  // drops those that close, fail or run out of time.
  void Poll() {
    std::list<Connection*> waiting;
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        waiting.insert(waiting.end(), inbox_.begin(), inbox_.end());
        inbox_.clear();
      }
      fds.assign({{wakeFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}});
      auto soonest = Clock::now() + limits_.clientTimeout;
      for (Connection* connection : waiting) {
        fds.push_back({connection->fd, POLLIN, 0});
        soonest = std::min(soonest, connection->waitingSince + limits_.clientTimeout);
      }
      const int ready = ::poll(fds.data(), fds.size(), Remaining(soonest) + 1);
      if (ready < 0 && errno != EINTR) break;
      if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof(count));
      }
      const auto now = Clock::now();
      std::size_t index = 2;
      for (auto it = waiting.begin(); it != waiting.end(); ++index) {
        Connection* connection = *it;
        bool keep = true;
        if (fds[index].revents != 0) keep = Receive(*connection);
        if (keep && connection->HeadComplete()) {
          it = waiting.erase(it);
          std::lock_guard lock(mutex_);
          Dispatch(connection);
          continue;
        }
        if (!keep || now >= connection->waitingSince + limits_.clientTimeout) {
          it = waiting.erase(it);
          Close(connection);
          continue;
        }
        ++it;
      }
    }
    for (Connection* connection : waiting) Close(connection);
  }

  // Reads what the socket holds; false when the peer closed or the socket failed.
  static bool Receive(Connection& connection) {
    for (;;) {
      char chunk[READ_CHUNK];
      const ssize_t got = ::recv(connection.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
      if (got > 0) {
        connection.pending.append(chunk, static_cast<std::size_t>(got));
        if (connection.HeadComplete()) return true;
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
  }

  // A worker: serves one request at a time, then parks the connection again (or keeps it when the
  // next request's head is already read).
  void Work() {
    for (;;) {
      Connection* connection = nullptr;
      {
        std::unique_lock lock(mutex_);
        ++idleWorkers_;
        ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleWorkers_;
        if (stopping_) return;
        connection = queue_.front();
        queue_.pop_front();
      }
      bool open = true;
      while (open) {
        open = Serve(*connection);
        if (open && !connection->HeadComplete()) break;
      }
      std::lock_guard lock(mutex_);
      if (open && !stopping_) {
        Park(connection);
      } else {
        Close(connection);
      }
    }
  }

  // One request; false when the connection is to be closed.
  bool Serve(Connection& connection) {
    ConnectionStream stream(connection, limits_, stopFd_);
    const bool last = ++connection.served >= MAX_REQUESTS_PER_CONNECTION;
    bool closed = false;
    currentConnection = &connection;
    const bool ok = server_.process_request(stream, last, closed, [](httplib::Request&) {});
    currentConnection = nullptr;
    return ok && !closed && !last && !connection.dropped && !stream.Failed();
  }

  BoundedHttpServer& server_;
  const BoundedHttpLimits limits_;
  const int wakeFd_;
  // Readable once the server stops; every wait of the poller and the workers watches it.
  const int stopFd_;

  std::mutex mutex_;
  std::condition_variable ready_;
  bool stopping_ = false;
  std::thread poller_;
  std::vector<std::thread> workers_;
  std::size_t idleWorkers_ = 0;
  // Connections handed to the poller, and those with a head waiting for a worker.
  std::vector<Connection*> inbox_;
  std::deque<Connection*> queue_;
};

namespace {

// The library's task queue, replaced: the accept loop hands each connection straight to the hub
// (which never blocks), and the loop's end shuts the hub down.
class HubQueue final : public httplib::TaskQueue {
 public:
  explicit HubQueue(std::function<void()> onShutdown) : onShutdown_(std::move(onShutdown)) {}
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { onShutdown_(); }

 private:
  std::function<void()> onShutdown_;
};

}  // namespace

BoundedHttpServer::BoundedHttpServer(BoundedHttpLimits limits) : hub_(std::make_unique<Hub>(*this, limits)) {
  new_task_queue = [this] { return new HubQueue([this] { hub_->Shutdown(); }); };
  set_payload_max_length(limits.maxBodyBytes);
  // A client that announces its body and waits (libcurl does for large bodies) is refused before it
  // sends it.
  set_expect_100_continue_handler([max = limits.maxBodyBytes](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value<std::uint64_t>("Content-Length") > max) {
      response.status = 413;
      return 413;
    }
    return 100;
  });
}

BoundedHttpServer::~BoundedHttpServer() { hub_->Shutdown(); }

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  hub_->Adopt(sock);
  return true;
}

void BoundedHttpServer::DropCurrentConnection() {
  if (currentConnection == nullptr) return;
  currentConnection->dropped = true;
  ::shutdown(currentConnection->fd, SHUT_RDWR);
}

}  // namespace sixths
