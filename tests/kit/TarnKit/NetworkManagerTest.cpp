/*
 * Runs NetworkManager's download calls against a real HTTP server on loopback and checks the text,
 * bytes, files and error messages that come back. The fixture adds fixed routes, starts the server
 * and makes a scratch directory for each test; the tests then turn a route into an address with
 * server_.Url and pass it to the static calls. The /text route also notes the User-Agent it was
 * sent, so a test can tell how a call identified itself once that call has returned.
 */
#include "kit/TarnKit/NetworkManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestHttpServer.h"

namespace sixths::TarnKit {
namespace {

namespace fs = std::filesystem;

const std::string UTF8_TEXT = "h\xc3\xa9llo \xf0\x9f\x8e\xb2";
// The explicit length is needed because the text holds zero bytes: a two-byte mark, then two bytes
// each for "h" and U+00E9, 6 in all. Without it the string would stop at the first zero.
const std::string UTF16_BODY("\xff\xfe" "h\0\xe9\0", 6);
// The literal is split so that the "b" of "bin" is not read as a further hex digit of \xfe.
const std::string BINARY_BODY("\0\x01\xff\xfe" "bin\0", 8);

class NetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Server();
    s.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(UTF8_TEXT, "text/plain");
    });
    s.Get("/utf16", [](const httplib::Request&, httplib::Response& res) { res.set_content(UTF16_BODY, "text/plain"); });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BINARY_BODY, "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/short", [](const httplib::Request&, httplib::Response& res) { res.set_content("new", "text/plain"); });
    ASSERT_TRUE(server_.Start());
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("sixths-net-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs on a server thread while the test thread may read the list, hence the lock here and in
  // UserAgents, which returns a copy.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    userAgents_.push_back(req.get_header_value("User-Agent"));
  }
  std::vector<std::string> UserAgents() {
    std::lock_guard lock(mutex_);
    return userAgents_;
  }
  // Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TestHttpServer server_;
  fs::path dir_;
  std::mutex mutex_;
  std::vector<std::string> userAgents_;
};

// Both overloads turn a result into one string, so a failed call shows its message in the
// comparison instead of stopping the row.
std::string Show(const Result<std::string>& r) { return r ? r.Value() : "error: " + r.ErrorMessage(); }
std::string Show(const Result<std::vector<std::uint8_t>>& r) {
  return r ? std::string(r.Value().begin(), r.Value().end()) : "error: " + r.ErrorMessage();
}

TEST_F(NetworkManagerTest, ReadsBodiesAsTextOrBytes) {
  struct Row {
    std::string name;
    std::function<std::string()> run;
    std::string expected;
  };
  // The order matters: GetWWW must ask /text before DownloadString does, because the recorded
  // agents are told apart by position below.
  const std::vector<Row> rows = {
      {"GetWWW UTF-8", [&] { return Show(NetworkManager::GetWWW(server_.Url("/text"))); }, UTF8_TEXT},
      {"DownloadString UTF-8", [&] { return Show(NetworkManager::DownloadString(server_.Url("/text"))); }, UTF8_TEXT},
      {"GetWWW UTF-16 mark", [&] { return Show(NetworkManager::GetWWW(server_.Url("/utf16"))); }, "h\xc3\xa9"},
      {"DownloadString UTF-16 mark", [&] { return Show(NetworkManager::DownloadString(server_.Url("/utf16"))); },
       "h\xc3\xa9"},
      {"DownloadBytes keeps every byte", [&] { return Show(NetworkManager::DownloadBytes(server_.Url("/bytes"))); },
       BINARY_BODY},
      {"DownloadBytes of a text mark", [&] { return Show(NetworkManager::DownloadBytes(server_.Url("/utf16"))); },
       UTF16_BODY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.run(), row.expected);
  }
  // GetWWW and DownloadString each asked /text once: only the first identifies as the browser.
  const std::vector<std::string> agents = UserAgents();
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_EQ(agents[0], NetworkManager::USER_AGENT);
  EXPECT_NE(agents[1], NetworkManager::USER_AGENT);
}

TEST_F(NetworkManagerTest, NetworkAndHttpErrorsReachTheCaller) {
  const std::string missing = server_.Url("/missing");
  // Starting and stopping a second server yields a port on which nothing listens any more. Url
  // still works after Stop because the port number is kept.
  TestHttpServer stopped;
  ASSERT_TRUE(stopped.Start());
  const std::string refused = stopped.Url("/text");
  stopped.Stop();
  struct Row {
    std::string name;
    std::string uri;
    std::string errorPart;
  };
  const std::vector<Row> rows = {
      {"404", missing, "404"},
      {"refused", refused, "failed"},
      {"not http", "ftp://127.0.0.1/x", "failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& result : {NetworkManager::GetWWW(row.uri), NetworkManager::DownloadString(row.uri)}) {
      ASSERT_FALSE(result.Ok());
      EXPECT_NE(result.ErrorMessage().find(row.errorPart), std::string::npos) << result.ErrorMessage();
      EXPECT_NE(result.ErrorMessage().find(row.uri), std::string::npos) << result.ErrorMessage();
    }
    EXPECT_FALSE(NetworkManager::DownloadBytes(row.uri).Ok());
    EXPECT_FALSE(NetworkManager::SaveLinkToFile(row.uri, dir_ / "out.bin").Ok());
    EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
  }
}

TEST_F(NetworkManagerTest, SaveLinkToFileReplacesTheWholeFileOnlyOnSuccess) {
  const fs::path target = dir_ / "saved.txt";
  ASSERT_TRUE(NetworkManager::SaveLinkToFile(server_.Url("/text"), target).Ok());
  EXPECT_EQ(Read(target), UTF8_TEXT);
  EXPECT_EQ(UserAgents().back(), NetworkManager::USER_AGENT);

  // A shorter body leaves no tail of the longer file it replaces.
  ASSERT_TRUE(NetworkManager::SaveLinkToFile(server_.Url("/short"), target).Ok());
  // The first body is 11 bytes and this one 3, so writing over the start of the old file would
  // have left 8 bytes behind.
  EXPECT_EQ(Read(target), "new");

  // A failure keeps the earlier file and leaves nothing beside it.
  EXPECT_FALSE(NetworkManager::SaveLinkToFile(server_.Url("/missing"), target).Ok());
  EXPECT_EQ(Read(target), "new");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"saved.txt"});
}

}  // namespace
}  // namespace sixths::TarnKit
