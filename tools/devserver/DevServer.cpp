/*
 * Answers HTTP requests on the loopback address from a small set of scripted routes. The engine
 * calls Dispatch for a request; a served route goes to Handle, which logs the request, takes the
 * next scripted reply, waits out its delay, and then drops, truncates or fills in the response.
 * The listing paths skip Handle, so reading the log does not add to it. Handlers run on engine
 * threads while the owner changes settings, so documents, route states, logs and the reports file
 * are guarded by mutex_. That mutex is not recursive: a method holding it must not call another
 * that locks it.
 */
#include "tools/devserver/DevServer.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <thread>

#include "tools/devserver/BoundedHttpServer.h"

namespace sixths {
namespace {

// Delays are slept in slices so that Stop() never waits for a long configured delay.
constexpr std::chrono::milliseconds DELAY_SLICE{5};
// Bodies this long or longer go out gzip-compressed to clients that accept it (gzip at its fastest
// level costs little).
constexpr std::size_t GZIP_MIN_BYTES = 1024;

bool AcceptsGzip(const DevHttpRequest& request) {
  return request.Header("Accept-Encoding").find("gzip") != std::string::npos;
}

// The body in the gzip format, or nullopt when zlib fails.
std::optional<std::string> Gzip(const std::string& body) {
  // Zero-initialising the stream leaves zalloc, zfree and opaque null, which makes zlib use its
  // own allocator.
  z_stream stream{};
  // 15 is zlib's largest window; adding 16 asks for a gzip header and trailer instead of the zlib
  // ones.
  constexpr int GZIP_WINDOW_BITS = 15 + 16;
  constexpr int MEMORY_LEVEL = 8;
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // deflateBound gives the worst-case compressed size, so a single deflate call with Z_FINISH can
  // complete. The string is cut to the bytes really written afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Runs before the result is checked, so that zlib's state is freed on the failure path too.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

// Status 503 gives {"error":"HTTP 503"}.
std::string ErrorBody(int status) { return nlohmann::json{{"error", fmt::format("HTTP {}", status)}}.dump(); }

}  // namespace

DevServer::DevServer(DevServerLimits limits)
    : limits_(limits), consentText_(DefaultConsentText()), remoteConfigBody_("{}") {
  for (const DevRoute route : ALL_DEV_ROUTES) routes_[route] = RouteState{};
}

DevServer::~DevServer() { Stop(); }

std::string DevServer::DefaultConsentText() {
  // The ordered JSON type keeps "name" ahead of "text" in the output. A braced list whose elements
  // are all pairs starting with a string becomes an object, and other lists become arrays, so
  // "data" holds an array of four objects.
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

void DevServer::Dispatch(const DevHttpRequest& request, DevHttpResponse& response) {
  const std::string& path = request.path;
  // HEAD takes the same path as GET, so it is logged and uses up a queued reply just as GET does.
  const bool get = request.method == "GET" || request.method == "HEAD";
  if (get && (path == CONSENT_PATH_KVR || path == CONSENT_PATH_DORVEL)) return Handle(DevRoute::ConsentText, request, response);
  if ((get || request.method == "POST") && path == REMOTE_CONFIG_PATH) return Handle(DevRoute::RemoteConfig, request, response);
  if (get && path == VALID_USER_PATH) return Handle(DevRoute::ValidUser, request, response);
  // A prefix match: any path below "/games/" counts as a progress report, whatever follows.
  if (get && path.starts_with(PROGRESS_PREFIX)) return Handle(DevRoute::Progress, request, response);
  if (get && path == LIST_REQUESTS_PATH) return List(false, response);
  if (get && path == LIST_PROGRESS_PATH) return List(true, response);
  if (get && path == LIST_REPORTS_PATH) return ListReports(response);
  // Also reached when the path is known but the method is not, such as a POST to the valid-user
  // path. Such requests are not logged.
  response.status = 404;
}

Result<int> DevServer::Start(int port) {
  // A second Start keeps the running engine and returns its port; the port asked for is ignored.
  if (running_) return port_;
  // The handler captures this, so the engine must not outlive the server. The destructor's call to
  // Stop sees to that.
  DevHttpHandler handler = [this](const DevHttpRequest& request, DevHttpResponse& response) { Dispatch(request, response); };
  std::unique_ptr<DevHttpEngine> engine;
  if (tlsEngine_) {
    auto made = tlsEngine_(std::move(handler));
    if (!made) return Error{made.ErrorMessage()};
    engine = std::move(made).Value();
  } else {
    engine = std::make_unique<BoundedHttpServer>(BoundedHttpLimits{limits_.clientTimeout, limits_.requestTimeout,
                                                                   limits_.maxBodyBytes, limits_.workers},
                                                 std::move(handler));
  }
  // Must be cleared before the engine listens: a value left from an earlier Stop would make Wait
  // return at once and skip the configured delays.
  stopping_ = false;
  const auto bound = engine->Start(LOOPBACK, port);
  // Members are assigned after this check, so a failed Start leaves the server stopped, and the
  // local engine is destroyed on return.
  if (!bound) return Error{bound.ErrorMessage()};
  port_ = bound.Value();
  engine_ = std::move(engine);
  running_ = true;
  return port_;
}

void DevServer::Stop() {
  if (!running_) return;
  // Cuts configured delays short, so that the engine's wait for its handlers is brief.
  stopping_ = true;
  engine_->Stop();
  engine_.reset();
  running_ = false;
}

std::string DevServer::BaseUrl() const {
  // The port is the one bound last: 0 before the first successful Start, and unchanged by Stop.
  return fmt::format("{}://{}:{}", certificateFile_.empty() ? "http" : "https", LOOPBACK, port_);
}

void DevServer::SetConsentText(std::string json) {
  // The text is stored without being parsed, so a malformed document can be served too.
  std::lock_guard lock(mutex_);
  consentText_ = std::move(json);
}

void DevServer::SetRemoteConfig(std::map<std::string, std::string> values) {
  nlohmann::json document = nlohmann::json::object();
  for (auto& [key, value] : values) document[key] = std::move(value);
  // Bytes that are not valid UTF-8 become the replacement character, where the default error
  // handler would throw. No lock is held here because SetRemoteConfigBody takes it.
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
  // Replaces the whole standing reply, not single fields of it, and leaves queued replies in place
  // to be given first.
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
  return {requests_.begin(), requests_.end()};
}

std::uint64_t DevServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requestCount_;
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
  // Requests takes the lock itself, so this method must not. Reports that were answered with an
  // error or a fault are included, as the request log holds both.
  for (const auto& record : Requests(DevRoute::Progress)) targets.push_back(record.target);
  return targets;
}

std::vector<std::string> DevServer::AcceptedReports() const {
  std::lock_guard lock(mutex_);
  return {reports_.begin(), reports_.end()};
}

Result<std::string> DevServer::SetReportsFile(const std::string& file) {
  // Append mode keeps what the file already holds. It is opened before the old one is let go, so a
  // failure leaves the earlier reports file in use.
  std::FILE* opened = std::fopen(file.c_str(), "a");
  if (opened == nullptr) return Error{fmt::format("cannot write \"{}\"", file)};
  std::lock_guard lock(mutex_);
  // Closes the previous file, if there was one; the lock keeps this from happening in the middle
  // of a write by RecordReport.
  reportsFile_.reset(opened);
  return file;
}

void DevServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  // Lines already written to the reports file stay, as do the scripted replies.
  requests_.clear();
  reports_.clear();
  requestCount_ = 0;
}

DevReply DevServer::NextReply(DevRoute route) {
  std::lock_guard lock(mutex_);
  auto& state = routes_[route];
  if (state.queued.empty()) return state.standing;
  // Taking and removing the reply under one lock keeps two requests handled at once from getting
  // the same queued reply.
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
  // The end is checked between slices, so a delay is rounded up: 12 ms takes three slices, about
  // 15 ms. A zero delay does not sleep at all.
  const auto until = std::chrono::steady_clock::now() + delay;
  while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(DELAY_SLICE);
}

void DevServer::Record(DevRoute route, const DevHttpRequest& request) {
  // Built before the lock is taken, so that copying headers and body does not hold up other
  // handlers.
  DevRequestRecord record{route, request.method, request.target, request.path, request.params, {},
                          request.body.substr(0, limits_.logBodyBytes), request.body.size()};
  for (const auto& [name, value] : request.headers) record.headers.emplace(name, value);
  std::lock_guard lock(mutex_);
  // Counted before the log's limit is looked at, so the count goes on with a log size of 0 or a
  // full log.
  ++requestCount_;
  if (limits_.logEntries == 0) return;
  if (requests_.size() >= limits_.logEntries) requests_.pop_front();
  requests_.push_back(std::move(record));
}

void DevServer::Handle(DevRoute route, const DevHttpRequest& request, DevHttpResponse& response) {
  // Recorded before the reply is chosen, so that dropped, delayed and failing requests appear in
  // the log as well.
  Record(route, request);
  if (echo_) {
    std::printf("%s %s [%s]\n", request.method.c_str(), request.target.c_str(), DevRouteName(route));
    std::fflush(stdout);
  }

  DevReply reply = NextReply(route);
  Wait(reply.delay);

  // The reward server refuses a valid-user check that does not say whether a tunnel is up.
  if (route == DevRoute::ValidUser && !request.HasHeader("vd") && reply.status < 400 && !reply.body) {
    // A scripted body or a scripted status of 400 or more stands even when the header is missing;
    // just the body-less success reply is turned into this refusal.
    reply.status = 400;
    reply.body = nlohmann::json{{"error", "missing header vd"}}.dump();
  }

  if (reply.fault == DevFault::DropConnection) {
    response.drop = true;
    return;
  }

  // Tested on the final status and before the response is filled in. A truncated reply has a fault
  // and so does not count, even with status 200.
  if (route == DevRoute::Progress && reply.fault == DevFault::None && reply.status < 400) RecordReport(request);

  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.SetHeader(name, value);
  if (reply.retryAfterSeconds) response.SetHeader("Retry-After", std::to_string(*reply.retryAfterSeconds));
  // A scripted body wins over everything. Without one, 503 gets the small error document, while a
  // status below 400 gets the route's own document.
  std::string body = reply.body ? *reply.body : (reply.status >= 400 ? ErrorBody(reply.status) : Document(route));
  response.contentType = reply.contentType;
  if (reply.fault == DevFault::TruncateBody) {
    // The head promises the whole body; half of it is sent, then the connection closes.
    response.truncate = true;
    response.body = std::move(body);
    return;
  }
  // A scripted Content-Encoding means the body is to go out as it is, so it is not compressed
  // again. If Gzip fails, the plain body is sent without the header.
  if (!response.HasHeader("Content-Encoding") && body.size() >= GZIP_MIN_BYTES && AcceptsGzip(request)) {
    if (auto compressed = Gzip(body)) {
      body = std::move(*compressed);
      response.SetHeader("Content-Encoding", "gzip");
    }
  }
  response.body = std::move(body);
}

void DevServer::List(bool progressOnly, DevHttpResponse& response) const {
  nlohmann::json list = nlohmann::json::array();
  // Works on a copy of the log, so the JSON is built without holding the lock.
  for (const auto& record : Requests()) {
    if (progressOnly && record.route != DevRoute::Progress) continue;
    nlohmann::json entry = {{"route", DevRouteName(record.route)}, {"method", record.method},
                            {"target", record.target}};
    nlohmann::json headers = nlohmann::json::object();
    // The JSON object holds one value per name; for a header sent twice, the later one overwrites
    // the earlier.
    for (const auto& [name, value] : record.headers) headers[name] = value;
    entry["headers"] = std::move(headers);
    entry["bodyBytes"] = record.bodyBytes;
    list.push_back(std::move(entry));
  }
  // Targets and headers come from the client and may hold bytes that are not UTF-8. They are
  // replaced, since the default would throw from the handler.
  response.body = list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  response.contentType = JSON_CONTENT_TYPE;
}

// The target beside its query's values, decoded, in the order sent.
static nlohmann::ordered_json ReportEntry(const std::string& target) {
  // For "/games/progress?game_id=a&score=3&score=9&&flag" the values are game_id "a", score "3"
  // and flag "": the empty pair is skipped and the first score is kept.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  const auto question = target.find('?');
  // Cut from a view of target, not with std::string's own substr, whose temporary result would
  // leave query dangling.
  std::string_view query = question == std::string::npos ? std::string_view() : std::string_view(target).substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // Splits at the first equals sign, so "a=b=c" gives the value "b=c". Splitting comes before
    // decoding, so an encoded "&" or "=" stays part of its text.
    const auto equals = pair.find('=');
    const std::string name = DecodeDevHttpText(pair.substr(0, equals), true);
    const std::string value =
        equals == std::string_view::npos ? std::string() : DecodeDevHttpText(pair.substr(equals + 1), true);
    if (!values.contains(name)) values[name] = value;
  }
  return nlohmann::ordered_json{{"target", target}, {"query", std::move(values)}};
}

void DevServer::RecordReport(const DevHttpRequest& request) {
  // Held across the file write, so that lines from handlers running at once do not mix and file
  // and memory keep the same order.
  std::lock_guard lock(mutex_);
  if (reportsFile_) {
    const std::string line =
        ReportEntry(request.target).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Flushed at once, so that a reader sees every report while the server runs.
    std::fwrite(line.data(), 1, line.size(), reportsFile_.get());
    std::fflush(reportsFile_.get());
  }
  // Comes after the file write: a limit of 0 turns off the record in memory but not the file.
  if (limits_.reportEntries == 0) return;
  if (reports_.size() >= limits_.reportEntries) reports_.pop_front();
  reports_.push_back(request.target);
}

void DevServer::ListReports(DevHttpResponse& response) const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& target : AcceptedReports()) list.push_back(ReportEntry(target));
  response.body = list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  response.contentType = JSON_CONTENT_TYPE;
}

}  // namespace sixths
