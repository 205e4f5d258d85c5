#include "tools/devserver/DevServer.h"

#include <fmt/format.h>
#include <httplib.h>

#include <zlib.h>

#include <cstdio>
#include <optional>
#include <nlohmann/json.hpp>

namespace sixths {
namespace {

// Delays are slept in slices so that Stop() never waits for a long configured delay.
constexpr std::chrono::milliseconds DELAY_SLICE{5};
// How long Start() waits for the accept loop to run.
constexpr std::chrono::seconds START_LIMIT{5};
constexpr std::size_t SERVER_THREADS = 32;
constexpr time_t KEEP_ALIVE_SECONDS = 2;
// Bodies this long or longer go out gzip-compressed to clients that accept it. The server library
// would pick brotli, whose set-up costs about 0.4 ms a reply; gzip at its fastest level costs little.
constexpr std::size_t GZIP_MIN_BYTES = 1024;

bool AcceptsGzip(const httplib::Request& request) {
  return request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// The body in the gzip format, or nullopt when zlib fails.
std::optional<std::string> Gzip(const std::string& body) {
  z_stream stream{};
  constexpr int GZIP_WINDOW_BITS = 15 + 16;
  constexpr int MEMORY_LEVEL = 8;
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

std::string ErrorBody(int status) { return nlohmann::json{{"error", fmt::format("HTTP {}", status)}}.dump(); }

}  // namespace

DevServer::DevServer() : consentText_(DefaultConsentText()), remoteConfigBody_("{}") {
  for (const DevRoute route : ALL_DEV_ROUTES) routes_[route] = RouteState{};
}

DevServer::~DevServer() { Stop(); }

std::string DevServer::DefaultConsentText() {
  const nlohmann::ordered_json document = {
      {"data",
       {
           {{"name", "main_text"},
            {"text", "This is the development server's consent text. We use your device data to improve the "
                     "game and to show relevant ads."}},
           {{"name", "analytics_text"}, {"text", "Development analytics partner"}},
           {{"name", "ads_text"}, {"text", "Development ad partner one and development ad partner two"}},
           {{"name", "links_to_partners"},
            {"text", "Here are links to our partners' privacy policies:\r\nhttp://127.0.0.1/privacy\r\n\r\n"
                     "Thanks for coming in here!"}},
       }},
  };
  return document.dump();
}

Result<int> DevServer::Start(int port) {
  if (running_) return port_;
  auto server = std::make_unique<httplib::Server>();
  // Without it every reply waits for the client's delayed ACK, about 40 ms.
  server->set_tcp_nodelay(true);
  // Each kept-alive connection holds a pool thread, so the pool is sized for many clients.
  server->new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
  server->set_keep_alive_timeout(KEEP_ALIVE_SECONDS);

  const auto route = [this](DevRoute which) {
    return [this, which](const httplib::Request& request, httplib::Response& response) {
      Handle(which, request, response);
    };
  };
  server->Get(CONSENT_PATH_KVR, route(DevRoute::ConsentText));
  server->Get(CONSENT_PATH_DORVEL, route(DevRoute::ConsentText));
  server->Get(REMOTE_CONFIG_PATH, route(DevRoute::RemoteConfig));
  server->Post(REMOTE_CONFIG_PATH, route(DevRoute::RemoteConfig));
  server->Get(VALID_USER_PATH, route(DevRoute::ValidUser));
  server->Get(R"(/games/.*)", route(DevRoute::Progress));
  server->Get(LIST_REQUESTS_PATH,
              [this](const httplib::Request&, httplib::Response& response) { List(false, response); });
  server->Get(LIST_PROGRESS_PATH,
              [this](const httplib::Request&, httplib::Response& response) { List(true, response); });

  // The library listens with a backlog of 5, which drops a burst of connections (the client then
  // waits a second to retry); the socket is noted here so that the backlog can be raised.
  int listeningSocket = -1;
  server->set_socket_options([&listeningSocket](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listeningSocket = sock;
  });
  int bound = port == 0 ? server->bind_to_any_port(LOOPBACK) : (server->bind_to_port(LOOPBACK, port) ? port : -1);
  if (bound <= 0) return Error{fmt::format("could not listen on {}:{}", LOOPBACK, port)};
  if (listeningSocket >= 0) ::listen(listeningSocket, SOMAXCONN);

  port_ = bound;
  stopping_ = false;
  server_ = std::move(server);
  running_ = true;
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  // The server ignores stop() until its loop runs, so a Stop() right after Start() would hang.
  const auto limit = std::chrono::steady_clock::now() + START_LIMIT;
  while (!server_->is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  return port_;
}

void DevServer::Stop() {
  if (!running_) return;
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  running_ = false;
}

std::string DevServer::BaseUrl() const { return fmt::format("http://{}:{}", LOOPBACK, port_); }

void DevServer::SetConsentText(std::string json) {
  std::lock_guard lock(mutex_);
  consentText_ = std::move(json);
}

void DevServer::SetRemoteConfig(std::map<std::string, std::string> values) {
  nlohmann::json document = nlohmann::json::object();
  for (auto& [key, value] : values) document[key] = std::move(value);
  SetRemoteConfigBody(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DevServer::SetRemoteConfigBody(std::string body) {
  std::lock_guard lock(mutex_);
  remoteConfigBody_ = std::move(body);
}

void DevServer::SetValidUser(bool valid) {
  std::lock_guard lock(mutex_);
  validUser_ = valid;
}

void DevServer::SetReply(DevRoute route, DevReply reply) {
  std::lock_guard lock(mutex_);
  routes_[route].standing = std::move(reply);
}

void DevServer::QueueReply(DevRoute route, DevReply reply) {
  std::lock_guard lock(mutex_);
  routes_[route].queued.push_back(std::move(reply));
}

void DevServer::ResetReply(DevRoute route) {
  std::lock_guard lock(mutex_);
  routes_[route] = RouteState{};
}

std::vector<DevRequestRecord> DevServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<DevRequestRecord> DevServer::Requests(DevRoute route) const {
  std::lock_guard lock(mutex_);
  std::vector<DevRequestRecord> matching;
  for (const auto& record : requests_) {
    if (record.route == route) matching.push_back(record);
  }
  return matching;
}

std::vector<std::string> DevServer::ProgressReports() const {
  std::vector<std::string> targets;
  for (const auto& record : Requests(DevRoute::Progress)) targets.push_back(record.target);
  return targets;
}

void DevServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

DevReply DevServer::NextReply(DevRoute route) {
  std::lock_guard lock(mutex_);
  auto& state = routes_[route];
  if (state.queued.empty()) return state.standing;
  DevReply reply = std::move(state.queued.front());
  state.queued.pop_front();
  return reply;
}

std::string DevServer::Document(DevRoute route) const {
  std::lock_guard lock(mutex_);
  switch (route) {
    case DevRoute::ConsentText: return consentText_;
    case DevRoute::RemoteConfig: return remoteConfigBody_;
    case DevRoute::ValidUser: return nlohmann::json{{"isValidUser", validUser_}}.dump();
    case DevRoute::Progress: return R"({"status":"ok"})";
  }
  return {};
}

void DevServer::Wait(std::chrono::milliseconds delay) const {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(DELAY_SLICE);
}

void DevServer::Handle(DevRoute route, const httplib::Request& request, httplib::Response& response) {
  DevRequestRecord record{route, request.method, request.target, request.path, {}, {}, request.body};
  for (const auto& [name, value] : request.params) record.query.emplace(name, value);
  for (const auto& [name, value] : request.headers) record.headers.emplace(name, value);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(record);
  }
  if (echo_) {
    std::printf("%s %s [%s]\n", request.method.c_str(), request.target.c_str(), DevRouteName(route));
    std::fflush(stdout);
  }

  DevReply reply = NextReply(route);
  Wait(reply.delay);

  // The reward server refuses a valid-user check that does not say whether a tunnel is up.
  if (route == DevRoute::ValidUser && !request.has_header("vd") && reply.status < 400 && !reply.body) {
    reply.status = 400;
    reply.body = nlohmann::json{{"error", "missing header vd"}}.dump();
  }

  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (reply.retryAfterSeconds) response.set_header("Retry-After", std::to_string(*reply.retryAfterSeconds));
  std::string body = reply.body ? *reply.body : (reply.status >= 400 ? ErrorBody(reply.status) : Document(route));
  if (!response.has_header("Content-Encoding") && body.size() >= GZIP_MIN_BYTES && AcceptsGzip(request)) {
    if (auto compressed = Gzip(body)) {
      body = std::move(*compressed);
      response.set_header("Content-Encoding", "gzip");
    }
  }
  response.set_content(std::move(body), reply.contentType);
}

void DevServer::List(bool progressOnly, httplib::Response& response) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& record : Requests()) {
    if (progressOnly && record.route != DevRoute::Progress) continue;
    nlohmann::json entry = {{"route", DevRouteName(record.route)}, {"method", record.method},
                            {"target", record.target}};
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : record.headers) headers[name] = value;
    entry["headers"] = std::move(headers);
    list.push_back(std::move(entry));
  }
  response.set_content(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), JSON_CONTENT_TYPE);
}

}  // namespace sixths
