#include "tools/devserver/BoundedHttpServer.h"
#include "tools/devserver/DevHttpReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sixths {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t READ_CHUNK = 16 * 1024;
// Requests served on one connection before the server closes it, so that no client keeps one forever.
constexpr int MAX_REQUESTS_PER_CONNECTION = 100;
// How long the accepting thread waits before it tries again when the process is out of descriptors.
constexpr int ACCEPT_RETRY_MS = 50;

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// One client connection, owned by the poller while it waits and by one worker while it is served.
struct Connection {
  int fd = -1;
  DevHttpBuffer buffer;
  Clock::time_point waitingSince;
  int served = 0;
  bool dropped = false;

  [[nodiscard]] bool HeadComplete() const { return DevHttpHeadComplete(buffer.Unread()); }
};

// The socket under the request reader: what the poller already holds comes first, then the socket
// within the request's deadline; the stop event cuts every wait short. Also writes the reply.
class ConnectionIo final : public DevHttpSource {
 public:
  ConnectionIo(Connection& connection, const BoundedHttpLimits& limits, int stopFd)
      : c_(connection), limits_(limits), stopFd_(stopFd), deadline_(Clock::now() + limits.requestTimeout) {}

  bool Fill(DevHttpBuffer& buffer) override {
    if (!Wait(POLLIN, deadline_)) return false;
    char chunk[READ_CHUNK];
    for (;;) {
      const ssize_t got = ::recv(c_.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
      if (got > 0) {
        buffer.pending.append(chunk, static_cast<std::size_t>(got));
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
  }

  bool SendContinue() override { return Write("HTTP/1.1 100 Continue\r\n\r\n"); }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      if (c_.dropped) return false;
      const ssize_t sent = ::send(c_.fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(POLLOUT, Clock::now() + limits_.requestTimeout)) {
        continue;
      }
      return false;
    }
    return true;
  }

 private:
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
};

}  // namespace

class BoundedHttpServer::Hub {
 public:
  Hub(BoundedHttpLimits limits, DevHttpHandler handler)
      : handler_(std::move(handler)),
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
    auto* connection = new Connection{fd, {}, Clock::now(), 0, false};
    std::lock_guard lock(mutex_);
    if (stopping_) {
      Close(connection);
      return;
    }
    if (!poller_.joinable()) poller_ = std::thread([this] { Poll(); });
    Park(connection);
  }

  [[nodiscard]] int StopFd() const { return stopFd_; }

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
    connection->buffer.Compact();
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
        connection.buffer.pending.append(chunk, static_cast<std::size_t>(got));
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
    ConnectionIo io(connection, limits_, stopFd_);
    const bool last = ++connection.served >= MAX_REQUESTS_PER_CONNECTION;
    DevHttpRequest request;
    const DevHttpRead head = ReadDevHttpHead(connection.buffer, io, request);
    const DevHttpRead read =
        head.status == DevHttpReadStatus::Request ? ReadDevHttpBody(connection.buffer, io, limits_.maxBodyBytes, request) : head;
    if (read.status == DevHttpReadStatus::Refused) {
      Reply(io, request, Plain(read.refusal), true);
      return false;
    }
    if (read.status == DevHttpReadStatus::Dropped) return false;
    bool close = last || !head.keepAlive;

    DevHttpResponse response;
    try {
      handler_(request, response);
    } catch (const std::exception&) {
      response = Plain(500);
    }
    if (response.drop) {
      ::shutdown(connection.fd, SHUT_RDWR);
      return false;
    }
    if (response.truncate) close = true;
    return Reply(io, request, response, close) && !close && !connection.dropped;
  }

  static DevHttpResponse Plain(int status) {
    DevHttpResponse response;
    response.status = status;
    return response;
  }

  // Writes the reply; a truncated one sends half its body. False when the write failed.
  static bool Reply(ConnectionIo& io, const DevHttpRequest& request, const DevHttpResponse& response, bool close) {
    const std::size_t announced = response.truncate ? std::max<std::size_t>(response.body.size(), 2) : response.body.size();
    std::string head = fmt::format("HTTP/1.1 {} {}\r\n", response.status, DevHttpReason(response.status));
    for (const auto& [name, value] : response.headers) fmt::format_to(std::back_inserter(head), "{}: {}\r\n", name, value);
    if (!response.contentType.empty() && !response.HasHeader("Content-Type")) {
      fmt::format_to(std::back_inserter(head), "Content-Type: {}\r\n", response.contentType);
    }
    fmt::format_to(std::back_inserter(head), "Content-Length: {}\r\nConnection: {}\r\n\r\n", announced,
                   close ? "close" : "keep-alive");
    if (request.method == "HEAD") return io.Write(head);
    if (!response.truncate && response.body.size() <= READ_CHUNK) {
      head += response.body;
      return io.Write(head);
    }
    if (!io.Write(head)) return false;
    if (response.truncate) {
      io.Write(std::string_view(response.body).substr(0, std::min(response.body.size(), announced / 2)));
      return false;
    }
    return io.Write(response.body);
  }

  DevHttpHandler handler_;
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

BoundedHttpServer::BoundedHttpServer(BoundedHttpLimits limits, DevHttpHandler handler)
    : hub_(std::make_unique<Hub>(limits, std::move(handler))) {}

BoundedHttpServer::~BoundedHttpServer() { Stop(); }

Result<int> BoundedHttpServer::Start(const char* host, int port) {
  if (listenFd_ >= 0) return Error{"the server is started already"};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) return Error{fmt::format("{} is not an IPv4 address", host)};
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{fmt::format("cannot open a socket: {}", std::strerror(errno))};
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(fd);
    return Error{fmt::format("could not listen on {}:{}: {}", host, port, std::strerror(error))};
  }
  listenFd_ = fd;
  acceptor_ = std::thread([this] { Accept(); });
  return static_cast<int>(ntohs(address.sin_port));
}

void BoundedHttpServer::Stop() {
  hub_->Shutdown();
  if (acceptor_.joinable()) acceptor_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void BoundedHttpServer::Accept() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {hub_->StopFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
      hub_->Adopt(client);
    } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors: the connection stays in the backlog; try again shortly rather than spin.
      pollfd stop{hub_->StopFd(), POLLIN, 0};
      if (::poll(&stop, 1, ACCEPT_RETRY_MS) != 0) return;
    }
  }
}

}  // namespace sixths
