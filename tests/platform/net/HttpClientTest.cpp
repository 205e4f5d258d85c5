#include "platform/net/HttpClient.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/PollUntil.h"
#include "support/TempDirectory.h"
#include "support/TestCertificate.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, so test processes running side by side do not
  // collide; Url picks the chosen port up through BaseUrl.
  void SetUp() override { ASSERT_TRUE(server_.Start(0).Ok()); }

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  // Sends and polls until the result has been delivered, as the frame loop would.
  HttpResponse SendAndWait(HttpRequest request) {
    auto operation = client_.Send(std::move(request));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method has to return a response.
    EXPECT_TRUE(test::PollUntil([&] { client_.Poll(); }, [&] { return operation->isDone(); }));
    return operation->Response();
  }

  // A port on which nobody listens: one the server just gave up.
  static int ClosedPort() {
    DevServer probe;
    const int port = probe.Start(0).Value();
    probe.Stop();
    return port;
  }

  // Declared before the client and so destroyed after it: requests still running when a test ends
  // are shut down while the server exists.
  DevServer server_;
  HttpClient client_;
};

TEST_F(HttpClientTest, GetDeliversTheReplyOnThePollingThread) {
  std::thread::id completedOn;
  HttpResponse seen;
  auto operation = client_.Send(HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)),
                                [&](const HttpResponse& response) {
                                  completedOn = std::this_thread::get_id();
                                  seen = response;
                                });
  // Nothing has polled yet, so the operation is open and counted as pending however fast the
  // server answers.
  EXPECT_FALSE(operation->isDone());
  EXPECT_EQ(client_.Pending(), 1u);
  ASSERT_TRUE(test::PollUntil([&] { client_.Poll(); }, [&] { return operation->isDone(); }));

  // The completion ran inside Poll, on this thread, which is why it may write to locals without a
  // lock.
  EXPECT_EQ(completedOn, std::this_thread::get_id());
  EXPECT_TRUE(seen.Ok()) << seen.error;
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.statusText, "OK");
  EXPECT_EQ(seen.body, DevServer::DefaultConsentText());
  EXPECT_EQ(seen.Header("content-type"), JSON_CONTENT_TYPE);
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, EveryFailureIsAResultWithItsReason) {
  // One failure case: arrange sets the server's reply and may be empty, request builds the request
  // from the base URL. A status of 0 means that the request ended before an HTTP status came in.
  struct Row {
    const char* name;
    std::function<void(DevServer&)> arrange;
    std::function<HttpRequest(const std::string& base)> request;
    HttpFailure failure;
    long status;
  };
  // Four times the limit of 1000 set in its row. The row's lambda holds it by reference, so it has
  // to live until the loop below is done.
  const std::string bigBody(4096, 'x');
  const std::vector<Row> rows = {
      {"unknown path gives 404", {}, [](const std::string& base) { return HttpRequest::Get(base + "/nothing-here"); },
       HttpFailure::HttpStatus, 404},
      {"server error gives 500",
       [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Status(500)); },
       [](const std::string& base) { return HttpRequest::Get(base + DevServer::REMOTE_CONFIG_PATH); },
       HttpFailure::HttpStatus, 500},
      {"refused connection", {},
       [](const std::string&) { return HttpRequest::Get(fmt::format("http://127.0.0.1:{}/", ClosedPort())); },
       HttpFailure::Refused, 0},
      {"slow server hits the total timeout",
       [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(5s)); },
       [](const std::string& base) {
         // The server holds its reply for 5 s, so the 150 ms limit ends the request first and no
         // status is seen.
         return HttpRequest::Get(base + DevServer::REMOTE_CONFIG_PATH).Timeouts(1s, 150ms);
       },
       HttpFailure::Timeout, 0},
      {"announced body over the limit",
       [&](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Body(bigBody)); },
       [](const std::string& base) {
         // The status line comes before the body, so this failure still reports 200.
         auto request = HttpRequest::Get(base + DevServer::REMOTE_CONFIG_PATH);
         request.maxBodyBytes = 1000;
         return request;
       },
       HttpFailure::Oversize, 200},
      {"decoded body over the limit although the compressed one fits",
       [](DevServer& s) { s.SetReply(DevRoute::RemoteConfig, DevReply::Body(std::string(200'000, 'a'))); },
       [](const std::string& base) {
         // 200,000 equal letters shrink to far less than 10,000 bytes under gzip, so the limit is
         // passed only if decoded bytes are counted.
         auto request = HttpRequest::Get(base + DevServer::REMOTE_CONFIG_PATH).Header("Accept-Encoding", "gzip");
         request.maxBodyBytes = 10'000;
         return request;
       },
       HttpFailure::Oversize, 200},
      {"scheme other than http", {}, [](const std::string&) { return HttpRequest::Get("file:///etc/passwd"); },
       HttpFailure::InvalidRequest, 0},
      {"header with a line break", {},
       [](const std::string& base) { return HttpRequest::Get(base + "/").Header("X-Bad", "a\r\nInjected: 1"); },
       HttpFailure::InvalidRequest, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share one server: without this a row with no arrange step would get the reply of the
    // row before it.
    server_.ResetReply(DevRoute::RemoteConfig);
    if (row.arrange) row.arrange(server_);
    const HttpResponse response = SendAndWait(row.request(server_.BaseUrl()));
    // Compared by name so that a mismatch prints readable text.
    EXPECT_EQ(HttpFailureName(response.failure), HttpFailureName(row.failure));
    EXPECT_EQ(response.status, row.status);
    EXPECT_FALSE(response.error.empty());
    // A body cut off at the limit is dropped, so that a caller cannot take part of it for the
    // whole.
    if (row.failure == HttpFailure::Oversize) {
      EXPECT_TRUE(response.body.empty());
    }
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit) {
  DevReply toConsent = DevReply::Status(302);
  // The location is a bare path, so the client has to resolve it against the address it asked;
  // effectiveUrl below is the full result.
  toConsent.headers = {{"Location", DevServer::CONSENT_PATH_KVR}};
  server_.SetReply(DevRoute::RemoteConfig, toConsent);
  const HttpResponse followed = SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)));
  ASSERT_TRUE(followed.Ok()) << followed.error;
  EXPECT_EQ(followed.body, DevServer::DefaultConsentText());
  EXPECT_EQ(followed.effectiveUrl, Url(DevServer::CONSENT_PATH_KVR));

  DevReply loop = DevReply::Status(302);
  // The route redirects to itself, so only the limit can end the request.
  loop.headers = {{"Location", DevServer::REMOTE_CONFIG_PATH}};
  server_.SetReply(DevRoute::RemoteConfig, loop);
  const HttpResponse looping = SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)));
  EXPECT_EQ(looping.failure, HttpFailure::TooManyRedirects);
  // The server's record covers both requests: one hit from the redirect followed above, one for
  // the first try of the loop, then one for each redirect allowed.
  EXPECT_EQ(server_.Requests(DevRoute::RemoteConfig).size(), 1u + 1u + HttpRequest::DEFAULT_MAX_REDIRECTS);
}

TEST_F(HttpClientTest, ARedirectNotFollowedIsAFailure) {
  // Replies in the 300 range that lead nowhere, either for lack of a Location or because the
  // request allows no redirects. They must not pass as success.
  struct Row {
    const char* name;
    int status;
    bool withLocation;
    long maxRedirects;
  };
  const std::vector<Row> rows = {
      {"302 without Location", 302, false, HttpRequest::DEFAULT_MAX_REDIRECTS},
      {"301 without Location", 301, false, HttpRequest::DEFAULT_MAX_REDIRECTS},
      {"302 with redirects refused", 302, true, 0},
      {"304 Not Modified", 304, false, HttpRequest::DEFAULT_MAX_REDIRECTS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DevReply reply = DevReply::Body("moved", row.status);
    if (row.withLocation) reply.headers = {{"Location", DevServer::CONSENT_PATH_KVR}};
    server_.SetReply(DevRoute::RemoteConfig, reply);
    HttpRequest request = HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH));
    request.maxRedirects = row.maxRedirects;
    const HttpResponse response = SendAndWait(std::move(request));
    EXPECT_FALSE(response.Ok());
    // With a limit of 0 the redirect is reported as its plain status, not as TooManyRedirects.
    EXPECT_EQ(response.failure, HttpFailure::HttpStatus);
    EXPECT_EQ(response.status, row.status);
    EXPECT_EQ(response.error, fmt::format("HTTP {} {}", row.status, HttpStatusName(row.status)));
  }
}

TEST_F(HttpClientTest, StatusFailureKeepsTheBodyAndNamesTheStatus) {
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Body(R"({"reason":"maintenance"})", 503));
  const HttpResponse response = SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)));
  EXPECT_EQ(response.failure, HttpFailure::HttpStatus);
  EXPECT_EQ(response.error, "HTTP 503 Service Unavailable");
  // The body stays readable on a status failure, so a caller can use the reason the server gives.
  EXPECT_EQ(response.body, R"({"reason":"maintenance"})");
}

// Builds a body in the zlib (deflate) or gzip framing.
std::string Compress(const std::string& text, bool gzip) {
  // Zeroed fields make zlib use its default memory functions.
  z_stream stream{};
  // The window size also selects the framing: 15 is a 32 KB window with a zlib header, and adding
  // 16 gives 31, the same window with a gzip header.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the most that a single finishing call can produce, so one deflate call is
  // enough and no output loop is needed.
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  // zlib's input pointer is not const by default, but deflate only reads from it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer from its upper bound down to the bytes written; the zero bytes left over would
  // otherwise follow the compressed data.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST_F(HttpClientTest, CompressedRepliesAreDecoded) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += fmt::format("\"key_{}\":\"value {}\",", i, i);
  for (const char* encoding : {"gzip", "deflate"}) {
    SCOPED_TRACE(encoding);
    DevReply reply = DevReply::Body(Compress(text, std::string(encoding) == "gzip"));
    reply.contentType = "application/octet-stream";  // keeps the server from compressing again
    reply.headers = {{"Content-Encoding", encoding}};
    server_.SetReply(DevRoute::RemoteConfig, reply);
    const HttpResponse response = SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)));
    ASSERT_TRUE(response.Ok()) << response.error;
    // The header still names the encoding although the body has been decoded, so callers must not
    // decode it a second time.
    EXPECT_EQ(response.Header("Content-Encoding"), encoding);
    EXPECT_EQ(response.body, text);
  }
  // And what the server compresses on its own, when asked for gzip.
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Body(text));
  const HttpResponse response =
      SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)).Header("Accept-Encoding", "gzip"));
  ASSERT_TRUE(response.Ok()) << response.error;
  EXPECT_EQ(response.Header("Content-Encoding"), "gzip");
  EXPECT_EQ(response.body, text);
}

TEST_F(HttpClientTest, CorruptCompressedBodyIsADecodingFailure) {
  // The header promises gzip but the bytes do not start like it, so decoding fails although the
  // transfer itself went well.
  DevReply reply = DevReply::Body("this is not gzip at all");
  reply.contentType = "application/octet-stream";
  reply.headers = {{"Content-Encoding", "gzip"}};
  server_.SetReply(DevRoute::RemoteConfig, reply);
  const HttpResponse response = SendAndWait(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)));
  EXPECT_EQ(response.failure, HttpFailure::Decoding);
  // The undecoded bytes are not handed out in place of the text.
  EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  const HttpResponse response = SendAndWait(
      HttpRequest::Post(Url(DevServer::REMOTE_CONFIG_PATH), R"({"app":"sixths"})", "application/json")
          .Header("X-Instance", "abc")
          .Header("vd", "true"));
  ASSERT_TRUE(response.Ok()) << response.error;
  const auto requests = server_.Requests(DevRoute::RemoteConfig);
  // Must stop the test on failure, since the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"app":"sixths"})");
  // Returns a marker for an absent header, so the comparison fails with a clear message instead of
  // reading past the end of the map.
  const auto header = [&](const char* name) {
    const auto it = requests[0].headers.find(name);
    return it == requests[0].headers.end() ? std::string("<missing>") : it->second;
  };
  EXPECT_EQ(header("X-Instance"), "abc");
  EXPECT_EQ(header("vd"), "true");
  EXPECT_EQ(header("Content-Type"), "application/json");
  // Not set by the test: the client adds its own name to the request.
  EXPECT_EQ(header("User-Agent"), "sixths/0.1");
}

TEST_F(HttpClientTest, CancelledRequestCompletesAsCancelled) {
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(10s));
  int calls = 0;
  HttpFailure seen = HttpFailure::None;
  auto operation = client_.Send(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)), [&](const HttpResponse& r) {
    ++calls;
    seen = r.failure;
  });
  // Cancelled before the first Poll. The completion is still owed, and the polling below delivers
  // it.
  operation->Cancel();
  // The 5 s wait is shorter than the server's 10 s delay, so a cancel that merely waited for the
  // reply would fail here.
  ASSERT_TRUE(test::PollUntil([&] { client_.Poll(); }, [&] { return operation->isDone(); }, 5s));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, HttpFailure::Cancelled);
  operation->Cancel();  // after completion: nothing happens
  client_.Poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, ShutdownEndsRunningRequestsWithoutRunningTheirCompletions) {
  server_.SetReply(DevRoute::RemoteConfig, DevReply::Delayed(10s));
  // Held outside the block so that the operation outlives its client and can be examined
  // afterwards.
  std::shared_ptr<HttpOperation> operation;
  bool called = false;
  const auto started = std::chrono::steady_clock::now();
  {
    // Leaving this block destroys the client while its request is still running.
    HttpClient client;
    operation = client.Send(HttpRequest::Get(Url(DevServer::REMOTE_CONFIG_PATH)),
                            [&](const HttpResponse&) { called = true; });
    client.Poll();
  }
  // Well below the 10 s delay: the destructor has to break the request off, not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(operation->Response().failure, HttpFailure::Cancelled);
  // The operation is marked done as cancelled, but its callback is skipped, so objects it captured
  // may already be gone.
  EXPECT_FALSE(called);
  operation->Cancel();  // the client is gone: must not touch it
}

TEST_F(HttpClientTest, ManyConcurrentRequestsAllComplete) {
  constexpr int COUNT = 24;
  // A short delay keeps replies open long enough for the requests to overlap.
  server_.SetReply(DevRoute::Progress, DevReply::Delayed(20ms));
  std::vector<std::shared_ptr<HttpOperation>> operations;
  // A plain int is enough, since the completions that change it run inside Poll on this thread.
  int completed = 0;
  for (int i = 0; i < COUNT; ++i) {
    operations.push_back(client_.Send(
        HttpRequest::Get(Url(fmt::format("/games/progress?game_id=g&gaid=a&score={}", i))),
        [&](const HttpResponse& r) { completed += r.Ok() ? 1 : 0; }));
  }
  // Pending reaches 0 once the results have been delivered, so both counts can be read right after
  // it.
  ASSERT_TRUE(test::PollUntil([&] { client_.Poll(); }, [&] { return client_.Pending() == 0; }));
  EXPECT_EQ(completed, COUNT);
  EXPECT_EQ(server_.ProgressReports().size(), static_cast<std::size_t>(COUNT));
}

// A completion that throws (a caller choking on a bad reply) ends only itself; the poll goes on.
TEST_F(HttpClientTest, AThrowingCompletionLeavesTheOtherRepliesDelivered) {
  int completed = 0;
  auto failing = client_.Send(HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)),
                              [](const HttpResponse&) { throw std::runtime_error("bad reply"); });
  auto fine = client_.Send(HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)), [&](const HttpResponse&) { ++completed; });
  ASSERT_TRUE(test::PollUntil([&] { client_.Poll(); }, [&] { return client_.Pending() == 0; }));
  // The request counts as done even though its completion threw; otherwise Pending would not reach
  // 0.
  EXPECT_TRUE(failing->isDone());
  EXPECT_TRUE(fine->isDone());
  EXPECT_EQ(completed, 1);
}

TEST_F(HttpClientTest, BlockingFetchAndDownload) {
  const HttpResponse fetched = HttpClient::Fetch(HttpRequest::Get(Url(DevServer::CONSENT_PATH_DORVEL)));
  ASSERT_TRUE(fetched.Ok()) << fetched.error;
  EXPECT_EQ(fetched.body, DevServer::DefaultConsentText());

  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("sixths-http-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const auto file = dir / "consent.json";
  {
    std::ofstream old(file);
    old << std::string(100'000, 'o');  // longer than the download: must not leave a tail
  }
  std::uint64_t lastReceived = 0;
  const HttpResponse downloaded = HttpClient::Download(
      HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)), file,
      [&](std::uint64_t received, std::uint64_t) {
        // Keeps the latest byte count, and returning true lets the transfer go on.
        lastReceived = received;
        return true;
      });
  ASSERT_TRUE(downloaded.Ok()) << downloaded.error;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), DevServer::DefaultConsentText());
  EXPECT_GT(lastReceived, 0u);

  // A failed download leaves the earlier file as it was and no partial file behind.
  server_.SetReply(DevRoute::ConsentText, DevReply::Status(500));
  const HttpResponse failed = HttpClient::Download(HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)), file);
  EXPECT_EQ(failed.failure, HttpFailure::HttpStatus);
  std::ifstream again(file);
  std::stringstream kept;
  kept << again.rdbuf();
  EXPECT_EQ(kept.str(), DevServer::DefaultConsentText());
  EXPECT_FALSE(std::filesystem::exists(dir / "consent.json.part"));

  // The progress callback can stop the transfer.
  server_.ResetReply(DevRoute::ConsentText);
  const HttpResponse stopped = HttpClient::Download(HttpRequest::Get(Url(DevServer::CONSENT_PATH_KVR)), dir / "x",
                                                    [](std::uint64_t, std::uint64_t) { return false; });
  // Stopping through the callback is reported like a cancelled request, and the target file is not
  // created.
  EXPECT_EQ(stopped.failure, HttpFailure::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  std::filesystem::remove_all(dir);
}

// The development server over HTTPS with a freshly made self-signed certificate for 127.0.0.1.
class HttpClientTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The certificate depends on an outside tool, so the tests are skipped, not failed, where it
    // cannot be made.
    auto made = test::TestCertificate::Make(dir_.Path());
    if (!made) GTEST_SKIP() << "openssl could not make a certificate";
    certificate_ = *made;
    // Has to come before Start so that the server listens with TLS from the first connection.
    server_.UseTls(certificate_.certificate.string(), certificate_.key.string());
    const auto started = server_.Start(0);
    ASSERT_TRUE(started.Ok()) << started.ErrorMessage();
  }

  // Declared first and so removed last: the certificate and key files stay in place while the
  // server exists.
  TempDirectory dir_;
  test::TestCertificate certificate_;
  DevServer server_;
};

TEST_F(HttpClientTlsTest, CertificatesAreVerified) {
  const std::string url = server_.BaseUrl() + DevServer::CONSENT_PATH_KVR;
  ASSERT_TRUE(url.starts_with("https://127.0.0.1:"));
  const HttpResponse untrusted = HttpClient::Fetch(HttpRequest::Get(url));
  EXPECT_EQ(untrusted.failure, HttpFailure::Tls) << untrusted.error;
  EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

  HttpClientOptions trusting;
  trusting.caFile = certificate_.certificate.string();
  const HttpResponse trusted = HttpClient::Fetch(HttpRequest::Get(url), trusting);
  EXPECT_TRUE(trusted.Ok()) << trusted.error;
  EXPECT_EQ(trusted.body, DevServer::DefaultConsentText());

  // The transport faults work over TLS too.
  server_.QueueReply(DevRoute::ConsentText, DevReply::Faulty(DevFault::DropConnection));
  EXPECT_EQ(HttpClient::Fetch(HttpRequest::Get(url), trusting).failure, HttpFailure::Network);
}

}  // namespace
}  // namespace sixths
