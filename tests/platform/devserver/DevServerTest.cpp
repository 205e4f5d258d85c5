/*
 * Drives a DevServer over real loopback connections and checks both what the client gets back and
 * what the server recorded. Ordinary traffic goes through HttpClient, while RawClient writes exact
 * bytes where framing, timeouts or closes matter. A test sets limits and usually replies first,
 * then starts the server on port 0, and only then asks for its URL or port. Replies are either
 * standing or queued per route, and the request log is read once the replies are in. The last
 * tests resolve config templates without a server and set up servers from command-line flags.
 */
#include "tools/devserver/DevServer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServerCommandLine.h"
#include "tools/devserver/RemoteConfigTemplate.h"

namespace sixths {
namespace {

class DevserverTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so test processes running side by side do not
  // collide. A fatal failure here makes GoogleTest skip the test body.
  void SetUp() override { ASSERT_TRUE(server_.Start(0).Ok()); }
  // Blocks until the transfer ends. A failed transfer comes back as a response too, with the cause
  // in failure and error, so callers must not take a returned object for success.
  HttpResponse Get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
    auto request = HttpRequest::Get(server_.BaseUrl() + target);
    for (auto& [name, value] : headers) request.Header(name, value);
    return HttpClient::Fetch(std::move(request));
  }
  // GoogleTest builds a new fixture for each test, so the log and the reply queues start empty and
  // the tests can compare exact counts.
  DevServer server_;
};

TEST_F(DevserverTest, ServesTheConsentDocumentAtBothPaths) {
  server_.SetConsentText(R"({"data":[{"name":"main_text","text":"hello"}]})");
  for (const char* path : {DevServer::CONSENT_PATH_KVR, DevServer::CONSENT_PATH_DORVEL}) {
    SCOPED_TRACE(path);
    const auto response = Get(path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"data":[{"name":"main_text","text":"hello"}]})");
  }
}

TEST_F(DevserverTest, ValidUserCheckNeedsTheVdHeaderAndRecordsTheQuery) {
  const std::string target = "/c/s?package=com.example.sixths&gaid=1234-abcd";
  // Without the vd header the check is refused, yet the request still enters the log. That is why
  // two entries are expected below and the accepted one is at index 1.
  EXPECT_EQ(Get(target).status, 400);

  server_.SetValidUser(false);
  const auto response = Get(target, {{"vd", "true"}});
  EXPECT_EQ(response.status, 200);
  // Both sides are parsed before comparing, so spacing in the reply does not matter.
  EXPECT_EQ(nlohmann::json::parse(response.body), nlohmann::json::parse(R"({"isValidUser":false})"));

  const auto requests = server_.Requests(DevRoute::ValidUser);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, target);
  EXPECT_EQ(requests[1].query.find("package")->second, "com.example.sixths");
  EXPECT_EQ(requests[1].query.find("gaid")->second, "1234-abcd");
  EXPECT_EQ(requests[1].headers.find("vd")->second, "true");
}

TEST_F(DevserverTest, ProgressReportsAreRecordedAndListed) {
  const std::string first = "/games/progress?game_id=com.example.sixths&gaid=g1&score=7&is_new_record=True";
  const std::string second = "/games/progress?game_id=com.example.sixths&gaid=g1&type=fb_login&is_new_record=True";
  EXPECT_EQ(Get(first).status, 200);
  EXPECT_EQ(Get(second).status, 200);
  // Reports are kept as raw request targets in order of arrival, query string included, so the
  // comparison is exact text.
  EXPECT_EQ(server_.ProgressReports(), (std::vector<std::string>{first, second}));

  const auto listed = nlohmann::json::parse(Get(DevServer::LIST_PROGRESS_PATH).body);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["target"], first);
  EXPECT_EQ(listed[1]["target"], second);
}

TEST_F(DevserverTest, QueuedRepliesComeFirstThenTheStandingOne) {
  // The standing reply is set before anything is queued, and queueing leaves it in place. Each
  // queued reply serves one request: 500, then 429, then the broken body, and the fourth request
  // falls back to the standing values.
  server_.SetRemoteConfig({{"inter_delay", "30"}});
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Status(500));
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Throttled(42));
  // A body reply is sent as given, without being checked as JSON, so client code can be shown a
  // malformed document.
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Body("{not json"));

  const auto failed = Get(DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(failed.status, 500);
  const auto throttled = Get(DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.Header("Retry-After"), "42");
  EXPECT_EQ(Get(DevServer::REMOTE_CONFIG_PATH).body, "{not json");
  EXPECT_EQ(Get(DevServer::REMOTE_CONFIG_PATH).body, R"({"inter_delay":"30"})");
}

TEST_F(DevserverTest, StopCutsADelayedReplyShort) {
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(std::chrono::seconds(30)));
  HttpClient client;
  auto operation = client.Send(HttpRequest::Get(server_.BaseUrl() + DevServer::REMOTE_CONFIG_PATH));
  while (server_.Requests().empty()) std::this_thread::yield();
  // The clock starts only after the request is in the log. Stopping earlier could end the server
  // before the 30-second delay was under way, and the test would pass without cutting anything
  // short.
  const auto started = std::chrono::steady_clock::now();
  server_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(server_.IsRunning());
}

// A raw loopback client that sends what a test tells it to, byte for byte.
class RawClient {
 public:
  // A failed connect is only remembered in connected_, since a constructor cannot report it
  // through a gtest assertion that returns. Port and address go in network byte order.
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawClient() { ::close(fd_); }
  // The destructor closes the descriptor, so a copy would close it twice, perhaps hitting an
  // unrelated descriptor that had since been given the same number.
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  [[nodiscard]] bool Connected() const { return connected_; }
  [[nodiscard]] int Fd() const { return fd_; }
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the whole test process. The ASSERT returns from this method only: the calling test
  // goes on after a failed send.
  void Send(std::string_view bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // True when the server closed the connection within `limit` (without a reply, for a slow head).
  bool ClosedWithin(std::chrono::milliseconds limit, std::string* received = nullptr) {
    // The deadline is fixed once, so a server that keeps sending small pieces cannot stretch the
    // wait beyond the limit.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd fd{fd_, POLLIN, 0};
      // A timeout and a poll error both count as not closed. Bytes read before that stay in
      // received, so a caller may call again with the same string and keep collecting.
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
      // Zero is an orderly close and a negative result is an error such as a reset. Both count as
      // closed, because a server that drops a connection with unread input may cause either.
      if (got <= 0) return true;
      if (received != nullptr) received->append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Linux lists one directory per thread of the process under /proc/self/task; the "." and ".."
// entries are skipped. The result is 0 if the directory cannot be opened.
int ThreadCount() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

TEST(DevserverStartTest, StartsWithOneThreadAndAnswersARequestSentAtOnce) {
  // The thread sanitizer starts a helper thread of its own with the first thread of the process:
  // have it running before counting.
  std::thread([] {}).join();
  // The baseline is taken just before the server exists, so later counts can be read as growth.
  // They are upper bounds, not exact numbers: starting may add one thread, and answering a request
  // may add one more plus the default number of workers.
  const int before = ThreadCount();
  DevServer server;
  ASSERT_TRUE(server.Start(0).Ok());
  EXPECT_LE(ThreadCount(), before + 1);
  // Sent before the serving thread has necessarily run: the bound socket keeps it waiting.
  const auto response = HttpClient::Fetch(HttpRequest::Get(server.BaseUrl() + DevServer::CONSENT_PATH_KVR));
  EXPECT_TRUE(response.Ok()) << response.error;
  EXPECT_LE(ThreadCount(), before + 1 + 1 + static_cast<int>(DevServerLimits{}.workers));

  // Stop directly after Start covers the case where the serving thread may not have run yet:
  // shutdown must still finish and leave the server not running.
  DevServer stoppedAtOnce;
  ASSERT_TRUE(stoppedAtOnce.Start(0).Ok());
  stoppedAtOnce.Stop();
  EXPECT_FALSE(stoppedAtOnce.IsRunning());
}

TEST(DevserverLimitsTest, TheRequestLogKeepsRecentRequestsWithCutBodies) {
  DevServerLimits limits;
  // Three log entries for five requests: turns 0 and 1 fall out and turns 2, 3 and 4 remain,
  // oldest first. Entry i therefore carries turn i + 2.
  limits.logEntries = 3;
  limits.logBodyBytes = 8;
  DevServer server(limits);
  ASSERT_TRUE(server.Start(0).Ok());
  for (int i = 0; i < 5; ++i) {
    auto request = HttpRequest::Post(server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH,
                                     fmt::format("body-number-{}", i), "text/plain");
    request.Header("X-Turn", std::to_string(i));
    ASSERT_TRUE(HttpClient::Fetch(std::move(request)).Ok());
  }
  const auto requests = server.Requests();
  // The counter covers each handled request, including those already pushed out of the log, so it
  // must not be replaced by the size of the log.
  EXPECT_EQ(server.RequestCount(), 5u);
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].headers.find("X-Turn")->second, std::to_string(i + 2));
    // Only the stored copy is cut. "body-number-0" has 13 bytes: the log keeps the first 8, while
    // bodyBytes still gives 13.
    EXPECT_EQ(requests[i].body, "body-num");
    EXPECT_EQ(requests[i].bodyBytes, std::string("body-number-0").size());
    // What the client sent, not the server library's notes about the connection.
    for (const char* note : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
      EXPECT_FALSE(requests[i].headers.contains(note)) << note;
    }
    EXPECT_TRUE(requests[i].headers.contains("Host"));
  }
}

TEST(DevserverLimitsTest, OversizedBodiesAreRefused) {
  DevServerLimits limits;
  // The limit is inclusive: exactly 65536 bytes are accepted below, and one byte more is refused
  // with 413.
  limits.maxBodyBytes = 64 * 1024;
  DevServer server(limits);
  ASSERT_TRUE(server.Start(0).Ok());
  const std::string url = server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH;

  const auto fits = HttpClient::Fetch(HttpRequest::Post(url, std::string(limits.maxBodyBytes, 'a'), "text/plain"));
  EXPECT_TRUE(fits.Ok()) << fits.error;
  // Above the limit, whether the client waits for "100 Continue" or sends the body at once.
  for (const char* expect : {"100-continue", ""}) {
    SCOPED_TRACE(expect);
    auto request = HttpRequest::Post(url, std::string(limits.maxBodyBytes + 1, 'a'), "text/plain");
    request.Header("Expect", expect);
    const auto refused = HttpClient::Fetch(std::move(request));
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.failure, HttpFailure::HttpStatus);
  }
  // A chunked body has no length to refuse up front: it fails once it runs past the limit.
  RawClient chunked(server.Port());
  chunked.Send("POST /remote-config HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
  // The size line is hexadecimal, so each chunk announces 4000 for 16384 bytes. Four chunks fill
  // the limit exactly and the fifth passes it.
  const std::string chunk = fmt::format("{:x}\r\n{}\r\n", 16 * 1024, std::string(16 * 1024, 'b'));
  bool closed = false;
  // Sending stops at the first error. The loop can also finish without one, since the socket
  // buffers may take data the server will not read; the wait for a close afterwards covers that
  // case. The bound of 64 chunks, 1 MiB, keeps the loop finite.
  for (int i = 0; i < 64 && !closed; ++i) {
    closed = ::send(chunked.Fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0;
  }
  std::string reply;
  EXPECT_TRUE(closed || chunked.ClosedWithin(std::chrono::seconds(5), &reply));
  // This count must come before the final GET, which is handled as well and would raise it to 2.
  // That GET shows the server still answers after the refusals.
  EXPECT_EQ(server.RequestCount(), 1u);  // only the body that fits reached a handler
  EXPECT_TRUE(HttpClient::Fetch(HttpRequest::Get(url)).Ok());
}

TEST(DevserverLimitsTest, SlowClientsNeitherHoldTheServerNorStay) {
  DevServerLimits limits;
  // The proper client below allows itself 1000 ms, less than this limit. Its answer must therefore
  // come while the slow connections are still open, not because they have been dropped and made
  // room.
  limits.clientTimeout = std::chrono::milliseconds(1500);
  DevServer server(limits);
  ASSERT_TRUE(server.Start(0).Ok());
  // Forty clients that start a request head and never finish it, more than there are workers.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawClient>(server.Port()));
    ASSERT_TRUE(slow.back()->Connected());
    // The head stops in the middle of a header value, with no blank line, so there is no complete
    // request to hand to a handler.
    slow.back()->Send("GET /remote-config HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
  }
  // A proper client is answered meanwhile, within the slow clients' time.
  auto request = HttpRequest::Get(server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH);
  request.Timeouts(std::chrono::milliseconds(1000), std::chrono::milliseconds(1000));
  const auto response = HttpClient::Fetch(std::move(request));
  EXPECT_TRUE(response.Ok()) << response.error;
  // Then the server drops each slow client, without a reply.
  for (auto& client : slow) {
    std::string reply;
    EXPECT_TRUE(client->ClosedWithin(std::chrono::seconds(5), &reply));
    EXPECT_EQ(reply, "");
  }
  // Only the proper request counts; forty unfinished heads leave no trace in the counter.
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(DevserverTest, TransportFaultsFailTheTransfer) {
  // The long value gives the standing reply a body of over 4000 bytes, which is what the
  // truncating fault cuts.
  server_.SetRemoteConfig({{"long", std::string(4000, 'x')}});
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Faulty(DevFault::DropConnection));
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Faulty(DevFault::TruncateBody));
  const auto dropped = Get(DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(dropped.failure, HttpFailure::Network) << dropped.error;
  // A dropped connection yields no status line, hence 0. With a truncated body the 200 has already
  // arrived before the transfer fails, so status alone does not tell success; failure has to be
  // read as well.
  EXPECT_EQ(dropped.status, 0);
  const auto truncated = Get(DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(truncated.failure, HttpFailure::Network) << truncated.error;
  EXPECT_EQ(truncated.status, 200);
  EXPECT_TRUE(Get(DevServer::REMOTE_CONFIG_PATH).Ok());
  // Faults act on the reply, not on the recording, so all three requests are in the log.
  EXPECT_EQ(server_.Requests(DevRoute::RemoteConfig).size(), 3u);
}

// The server's own HTTP engine, byte for byte: what each request gets back, whether the connection
// stays open, and what reaches the handler.
TEST(DevserverHttpTest, RawRequestsAreParsedAndAnswered) {
  struct Row {
    const char* name;
    std::string request;
    const char* replyStart;  // the status line
    int replies;             // complete replies before the server closes
    const char* body;        // the recorded body, when a handler ran
    std::multimap<std::string, std::string> query;
  };
  // Each row must end with the server closing, or the wait below fails: accepted requests ask for
  // it or use HTTP/1.0, and refusals close by themselves. In the chunked row the extension and the
  // trailer are dropped, and chunks of 3 and 2 bytes join to "abcde". In the query row both %20
  // and + become a space, and a name without "=" gets an empty value.
  const std::vector<Row> rows = {
      {"plain get", "GET /remote-config HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK\r\n", 1, "", {}},
      {"bare line feeds", "GET /remote-config HTTP/1.1\nHost: x\nConnection: close\n\n", "HTTP/1.1 200 OK\r\n", 1, "", {}},
      {"unknown path", "GET /nowhere HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found\r\n", 1, nullptr, {}},
      {"wrong method", "DELETE /remote-config HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 ", 1, nullptr, {}},
      {"not a request line", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", 1, nullptr, {}},
      {"other protocol", "GET /remote-config HTTP/2.0\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr, {}},
      {"header without colon", "GET /remote-config HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr, {}},
      {"bad length", "POST /remote-config HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr, {}},
      {"sized body", "POST /remote-config HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
       "HTTP/1.1 200 ", 1, "hello", {}},
      {"chunked body",
       "POST /remote-config HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
       "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\nTrailer: x\r\n\r\n",
       "HTTP/1.1 200 ", 1, "abcde", {}},
      {"decoded query", "GET /games/progress?game_id=a%20b&score=1+2&flag HTTP/1.1\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 ", 1, "", {{"flag", ""}, {"game_id", "a b"}, {"score", "1 2"}}},
      {"HTTP/1.0 closes", "GET /remote-config HTTP/1.0\r\n\r\n", "HTTP/1.1 200 ", 1, "", {}},
      // Two requests in one write: both answered in order on the kept-alive connection.
      {"pipelined", "GET /remote-config HTTP/1.1\r\n\r\nGET /remote-config HTTP/1.1\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 ", 2, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new server for each row keeps the log to that row's requests, so exact counts can be
    // compared.
    DevServer server;
    ASSERT_TRUE(server.Start(0).Ok());
    RawClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.Send(row.request);
    std::string reply;
    EXPECT_TRUE(client.ClosedWithin(std::chrono::seconds(5), &reply)) << reply;
    EXPECT_TRUE(reply.starts_with(row.replyStart)) << reply;
    int replies = 0;
    // Replies are counted by their status-line prefix. This holds as long as no reply body
    // contains the text "HTTP/1.1 ".
    for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1)) ++replies;
    EXPECT_EQ(replies, row.replies) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
    const auto requests = server.Requests();
    // A null body means no handler may have run, which differs from "", where a handler ran and
    // recorded an empty body. Refusals and unknown paths leave the log empty.
    if (row.body == nullptr) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(row.replies));
    EXPECT_EQ(requests.back().body, row.body);
    if (!row.query.empty()) {
      EXPECT_EQ(requests.back().path, "/games/progress");
      EXPECT_EQ(requests.back().query, row.query);
    }
  }
}

// Hostile or malformed input: each request gets a refusal or a close, never a hang, and no handler
// sees a request whose framing is in doubt.
TEST(DevserverHttpTest, HostileRequestsAreRefusedOrClosed) {
  const auto repeat = [](std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  // These prefixes hold the request line only. Each row adds its own headers and the blank line
  // that ends the head, unless the missing end is the point.
  const std::string get = "GET /remote-config HTTP/1.1\r\n";
  const std::string post = "POST /remote-config HTTP/1.1\r\n";
  struct Row {
    const char* name;
    std::string request;
    const char* replyStart;  // "" when the server closes without a reply
    // Counts refusals as well as successes: "abcdef" sent with a length of 3 gives one reply for
    // "abc" and a second one refusing "def" as a request line.
    int replies;
    const char* body;  // the last recorded body, when handlers ran
  };
  // "X-A: b" with its line end is 8 bytes: 9000 of them make 72000 and pass the size limit, while
  // 101 make only 808 and trip the limit on the number of headers. The NUL row gives its length,
  // 33, because a plain literal would end at the NUL. The overflowing chunk size is 1 followed by
  // sixteen zeros in hex, or 2 to the 64th, one more than 64 bits hold. Broken chunk framing gets
  // a close with no reply, unlike a bad head.
  const std::vector<Row> rows = {
      {"request line over the head limit", "GET /" + std::string(70'000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 ", 1, nullptr},
      {"header line over the head limit", get + "X-Long: " + std::string(70'000, 'a') + "\r\n\r\n", "HTTP/1.1 431 ", 1, nullptr},
      {"short headers over the head limit", get + repeat("X-A: b\r\n", 9000) + "\r\n", "HTTP/1.1 431 ", 1, nullptr},
      // Nothing more will come: the refusal must not wait for the rest of the head.
      {"unfinished head at the limit", get + repeat("X-A: b\r\n", 9000), "HTTP/1.1 431 ", 1, nullptr},
      {"too many headers", get + repeat("X-A: b\r\n", 101) + "\r\n", "HTTP/1.1 431 ", 1, nullptr},
      {"extra word in the request line", "GET /remote-config HTTP/1.1 x\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"NUL in the request line", std::string("GET /remote-config\0x HTTP/1.1\r\n\r\n", 33), "HTTP/1.1 400 ", 1, nullptr},
      {"bare CR in the request line", "GET /remote-config\rX: y HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"bare CR in a header", get + "X-A: b\rc\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"space before the colon", get + "Content-Length : 5\r\n\r\nhello", "HTTP/1.1 400 ", 1, nullptr},
      {"folded header line", get + "X-A: b\r\n c: d\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"negative length", post + "Content-Length: -1\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"overflowing length", post + "Content-Length: 99999999999999999999999\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"two different lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", "HTTP/1.1 400 ", 1, nullptr},
      {"two equal lengths", post + "Content-Length: 5\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", "HTTP/1.1 200 ", 1, "hello"},
      {"length and chunked", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 400 ", 1, nullptr},
      {"unknown transfer coding", post + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 501 ", 1, nullptr},
      {"chunk size overflowing", post + "Transfer-Encoding: chunked\r\n\r\n10000000000000000\r\nabc\r\n0\r\n\r\n", "", 0, nullptr},
      {"chunk size not hex", post + "Transfer-Encoding: chunked\r\n\r\n0x3\r\nabc\r\n0\r\n\r\n", "", 0, nullptr},
      {"chunk without its line end", post + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n0\r\n\r\n", "", 0, nullptr},
      // The bytes past the announced length are the next request, which is not one.
      {"body longer than announced", post + "Content-Length: 3\r\n\r\nabcdef\r\n\r\n", "HTTP/1.1 200 ", 2, "abc"},
      {"escapes cut short at the query's end", "GET /games/progress?a=%&b=%4 HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 ", 1, ""},
      {"blank lines before the request", "\r\n\n\r\n" + get + "Connection: close\r\n\r\n", "HTTP/1.1 200 ", 1, ""},
      {"head ending in a bare then a full line end", "GET /remote-config HTTP/1.1\nConnection: close\n\r\n", "HTTP/1.1 200 ", 1, ""},
      {"pipelined after a sized body", post + "Content-Length: 2\r\n\r\nhi" + get + "Connection: close\r\n\r\n", "HTTP/1.1 200 ", 2, ""},
      {"pipelined, the second malformed", get + "\r\nGET /remote-config\r\n\r\n", "HTTP/1.1 200 ", 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DevServerLimits limits;
    // Longer than the 2 seconds allowed for the close below, so a row passes only if the server
    // closes on what it read. A server that merely waited for its timeout would fail the test.
    limits.clientTimeout = std::chrono::milliseconds(3000);
    DevServer server(limits);
    ASSERT_TRUE(server.Start(0).Ok());
    RawClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.Send(row.request);
    std::string reply;
    EXPECT_TRUE(client.ClosedWithin(std::chrono::seconds(2), &reply)) << reply.substr(0, 200);
    EXPECT_TRUE(reply.starts_with(row.replyStart)) << reply.substr(0, 200);
    int replies = 0;
    for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1)) ++replies;
    // This check carries the rows with an empty replyStart: any text starts with "", so only the
    // count of 0 shows that nothing was answered.
    EXPECT_EQ(replies, row.replies) << reply.substr(0, 200);
    const auto requests = server.Requests();
    if (row.body == nullptr) {
      EXPECT_TRUE(requests.empty()) << requests.size();
      continue;
    }
    ASSERT_FALSE(requests.empty());
    // The log need not match the number of replies, since a refused second request is answered but
    // not recorded. The last entry is then the first request.
    EXPECT_EQ(requests.back().body, row.body);
    // Incomplete escapes stay as they were written: "%" and "%4" are neither decoded nor refused.
    // The row is found by the start of its name, so renaming it would silently switch this check
    // off.
    if (std::string_view(row.name).starts_with("escapes")) {
      EXPECT_EQ(requests.back().query, (std::multimap<std::string, std::string>{{"a", "%"}, {"b", "%4"}}));
    }
  }
}

// A client that trickles its head, or opens with blank lines, is dropped at the head's time limit
// by the poller and never takes the one worker from a proper client.
TEST(DevserverLimitsTest, TricklingHeadsAreDroppedAtTheClientTimeout) {
  DevServerLimits limits;
  limits.clientTimeout = std::chrono::milliseconds(300);
  // With one worker, a single unfinished head that occupied it would leave the proper request
  // below unanswered.
  limits.workers = 1;
  DevServer server(limits);
  ASSERT_TRUE(server.Start(0).Ok());
  // The second opening puts blank lines before the request line. They are skipped when parsing,
  // but must not give the client extra time.
  const std::vector<std::string> openings = {"GET /remote-config HTTP/1.1\r\n", "\r\n\r\nGET /remote-config HTTP/1.1\r\n"};
  std::vector<std::unique_ptr<RawClient>> slow;
  for (const std::string& opening : openings) {
    slow.push_back(std::make_unique<RawClient>(server.Port()));
    ASSERT_TRUE(slow.back()->Connected());
    slow.back()->Send(opening);
  }
  const auto started = std::chrono::steady_clock::now();
  auto request = HttpRequest::Get(server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH);
  request.Timeouts(std::chrono::milliseconds(1000), std::chrono::milliseconds(1000));
  const auto response = HttpClient::Fetch(std::move(request));
  EXPECT_TRUE(response.Ok()) << response.error;
  // A header line every 50 ms until the server closes; the limit counts from connecting.
  for (std::size_t i = 0; i < slow.size(); ++i) {
    SCOPED_TRACE(i);
    bool closed = false;
    std::string reply;
    for (int line = 0; line < 40 && !closed; ++line) {
      // The count 8 is the length of the header line. ClosedWithin also serves as the 50 ms pause
      // between lines, and a failed send skips it because the connection is already gone.
      closed = ::send(slow[i]->Fd(), "X-A: b\r\n", 8, MSG_NOSIGNAL) < 0 ||
               slow[i]->ClosedWithin(std::chrono::milliseconds(50), &reply);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(reply, "");
  }
  // If each line restarted the limit, a client could last through all 40 lines, about 2 seconds,
  // and break this bound. Counted from connecting, both clients are due to go after 300 ms, so the
  // second may already be closed when its turn comes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(DevserverTemplateTest, ResolvesConditionsInTheTemplatesOrder) {
  // The conditions array lists android_users first, while inter_delay lists beta first, so the
  // result shows which order decides. rate_review_delay has only an in-app default and so no value
  // of its own, and max_placement sits inside a group.
  const std::string exported = R"({
    "conditions": [
      {"name": "android_users", "expression": "device.os == 'android'"},
      {"name": "beta", "expression": "percent <= 10"}
    ],
    "parameters": {
      "inter_delay": {"defaultValue": {"value": "30"},
                      "conditionalValues": {"beta": {"value": "10"}, "android_users": {"value": "20"}}},
      "is_hint_allowed": {"defaultValue": {"value": "true"}, "valueType": "BOOLEAN"},
      "rate_review_delay": {"defaultValue": {"useInAppDefault": true},
                            "conditionalValues": {"beta": {"value": "5"}}}
    },
    "parameterGroups": {
      "ads": {"parameters": {"max_placement": {"defaultValue": {"value": "3"}}}}
    },
    "version": {"versionNumber": "12"}
  })";
  struct Row {
    const char* name;
    std::set<std::string> conditions;
    RemoteConfigTemplate::Values expected;
  };
  // With both conditions on, inter_delay is 20, from android_users, although its own map starts
  // with beta. rate_review_delay has no android_users value, so it takes 5 from beta, and it is
  // absent when beta is off. Grouped parameters come out beside the others, without the group
  // name, and booleans stay text.
  const std::vector<Row> rows = {
      {"no condition holds", {}, {{"inter_delay", "30"}, {"is_hint_allowed", "true"}, {"max_placement", "3"}}},
      {"beta only", {"beta"},
       {{"inter_delay", "10"}, {"is_hint_allowed", "true"}, {"max_placement", "3"}, {"rate_review_delay", "5"}}},
      {"both: the first listed condition wins", {"beta", "android_users"},
       {{"inter_delay", "20"}, {"is_hint_allowed", "true"}, {"max_placement", "3"}, {"rate_review_delay", "5"}}},
      {"unknown condition changes nothing", {"nobody"},
       {{"inter_delay", "30"}, {"is_hint_allowed", "true"}, {"max_placement", "3"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto values = RemoteConfigTemplate::Resolve(exported, row.conditions);
    ASSERT_TRUE(values.Ok()) << values.ErrorMessage();
    EXPECT_EQ(values.Value(), row.expected);
  }
}

TEST(DevserverTemplateTest, RefusesTemplatesOfTheWrongShape) {
  // In order: text that is not JSON, an array at the top, parameters as an array, a default that
  // is a number, a default with neither a value nor useInAppDefault, and conditions as an object.
  for (const char* bad : {"", "[1,2]", R"({"parameters": []})", R"({"parameters": {"k": {"defaultValue": 3}}})",
                          R"({"parameters": {"k": {"defaultValue": {"nothing": 1}}}})",
                          R"({"conditions": {}, "parameters": {}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RemoteConfigTemplate::Resolve(bad, {}).Ok());
  }
}

TEST(DevserverCommandLineTest, FlagsConfigureTheServer) {
  DevServer server;
  // The "once" flags queue a reply and the others set the standing one. For consent the queue runs
  // in flag order: 429 first, then a dropped connection, and after that the standing truncated
  // reply. The validity check gives 503 once and then its normal answer.
  const auto options = DevServerCommandLine::Apply(
      {"--port", "0", "--quiet", "--throttle", "config=30", "--once", "valid-user=503", "--valid-user", "false",
       "--delay", "progress=1", "--throttle-once", "consent=3600", "--drop-once", "consent", "--truncate", "consent"},
      server);
  ASSERT_TRUE(options.Ok()) << options.ErrorMessage();
  EXPECT_EQ(options.Value().port, 0);
  // Apply configures the server but does not start it; the port is handed back in the options for
  // the caller to use.
  ASSERT_TRUE(server.Start(options.Value().port).Ok());

  const auto config = HttpClient::Fetch(HttpRequest::Get(server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH));
  EXPECT_EQ(config.status, 429);
  EXPECT_EQ(config.Header("Retry-After"), "30");
  auto check = HttpRequest::Get(server.BaseUrl() + "/c/s?package=p&gaid=g");
  // The value "false" is enough to get past the header check. The request object is not moved into
  // Fetch, because it is sent twice.
  check.Header("vd", "false");
  EXPECT_EQ(HttpClient::Fetch(check).status, 503);
  EXPECT_EQ(HttpClient::Fetch(check).body, R"({"isValidUser":false})");

  const auto consent = HttpRequest::Get(server.BaseUrl() + DevServer::CONSENT_PATH_KVR);
  const auto throttledOnce = HttpClient::Fetch(consent);
  EXPECT_EQ(throttledOnce.status, 429);
  EXPECT_EQ(throttledOnce.Header("Retry-After"), "3600");
  EXPECT_EQ(HttpClient::Fetch(consent).status, 0);  // dropped
  const auto truncated = HttpClient::Fetch(consent);
  EXPECT_EQ(truncated.status, 200);
  EXPECT_EQ(truncated.failure, HttpFailure::Network);
}

TEST(DevserverCommandLineTest, AcceptedReportsAreListedAndWrittenToTheReportsFileFaultsExcluded) {
  // The process id keeps test processes running at once from sharing a file. A leftover with the
  // same name is removed first, so that old lines cannot be mistaken for new ones.
  const auto file = std::filesystem::temp_directory_path() / fmt::format("sixths-reports-{}.jsonl", ::getpid());
  std::filesystem::remove(file);
  DevServer server;
  // Three one-time faults are queued on the same route, so the first three sends of the same
  // report meet a 500, a drop and a truncated body in that order. The fourth send is the first to
  // be accepted.
  const auto options = DevServerCommandLine::Apply(
      {"--port", "0", "--quiet", "--reports", file.string(), "--once", "progress=500", "--drop-once", "progress",
       "--truncate-once", "progress"},
      server);
  ASSERT_TRUE(options.Ok()) << options.ErrorMessage();
  ASSERT_TRUE(server.Start(0).Ok());
  const std::string first = "/games/progress?game_id=com.example.sixths&gaid=g%2B1&score=2&is_new_record=True";
  const std::string second = "/games/progress?game_id=com.example.sixths&gaid=g%2B1&score=3&is_new_record=True";
  const auto get = [&](const std::string& target) {
    return HttpClient::Fetch(HttpRequest::Get(server.BaseUrl() + target));
  };
  EXPECT_EQ(get(first).status, 500);
  EXPECT_EQ(get(first).status, 0);                         // dropped
  EXPECT_EQ(get(first).failure, HttpFailure::Network);     // truncated
  EXPECT_TRUE(get(first).Ok());
  EXPECT_TRUE(get(second).Ok());

  // All five arrivals count as progress reports, but only the two answered in full count as
  // accepted. A client that retries after a fault thus appears once in the accepted list.
  EXPECT_EQ(server.ProgressReports().size(), 5u);
  EXPECT_EQ(server.AcceptedReports(), (std::vector<std::string>{first, second}));
  // ordered_json keeps the keys as they stand in the document, so the dump below also checks that
  // query parameters keep their order in the URL. The plain json type would sort them by name.
  const auto listed = nlohmann::ordered_json::parse(get(DevServer::LIST_REPORTS_PATH).body);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["target"], second);
  // The target keeps its escapes, while the query is decoded: g%2B1 becomes g+1, not "g 1",
  // because %2B is a literal plus.
  EXPECT_EQ(listed[1]["query"].dump(),
            R"({"game_id":"com.example.sixths","gaid":"g+1","score":"3","is_new_record":"True"})");

  std::ifstream in(file);
  std::vector<std::string> lines;
  // The file holds one JSON object per line. It is read while the server is still running, so each
  // line must have reached the file without waiting for Stop to flush it.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line)["target"]);
  EXPECT_EQ(lines, (std::vector<std::string>{first, second}));
  server.Stop();
  std::filesystem::remove(file);
}

TEST(DevserverCommandLineTest, BadFlagsAreNamedInTheError) {
  struct Row {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Some rows fail on a value alone, such as 70000, which is above the highest port, 65535. Others
  // fail on a missing partner: a condition without a template, or a certificate without its key,
  // where the message names the flag that is absent.
  const std::vector<Row> rows = {
      {{"--port", "70000"}, "--port"},
      {{"--status", "nowhere=500"}, "unknown route"},
      {{"--status", "config=abc"}, "--status"},
      {{"--consent", "/nonexistent/file.json"}, "--consent"},
      {{"--condition", "beta"}, "--remote-config-template"},
      {{"--frobnicate"}, "unknown option"},
      {{"--delay"}, "needs a value"},
      {{"--drop", "nowhere"}, "unknown route"},
      {{"--throttle-once", "config=soon"}, "--throttle-once"},
      {{"--tls-cert", "c.pem"}, "--tls-key"},
      {{"--reports", "/nonexistent/dir/reports.jsonl"}, "--reports"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0]);
    // A new server for each row keeps settings applied before one error from reaching the next
    // row. It is never started, so errors must come from Apply itself.
    DevServer server;
    const auto options = DevServerCommandLine::Apply(row.args, server);
    ASSERT_FALSE(options.Ok());
    EXPECT_NE(options.ErrorMessage().find(row.mentions), std::string::npos) << options.ErrorMessage();
  }
}

}  // namespace
}  // namespace sixths
