#include "tools/devserver/DevServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServerCommandLine.h"
#include "tools/devserver/RemoteConfigTemplate.h"

namespace sixths {
namespace {

class DevserverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(0).Ok()); }
  HttpResponse Get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
    auto request = HttpRequest::Get(server_.BaseUrl() + target);
    for (auto& [name, value] : headers) request.Header(name, value);
    return HttpClient::Fetch(std::move(request));
  }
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
  EXPECT_EQ(Get(target).status, 400);

  server_.SetValidUser(false);
  const auto response = Get(target, {{"vd", "true"}});
  EXPECT_EQ(response.status, 200);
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
  EXPECT_EQ(server_.ProgressReports(), (std::vector<std::string>{first, second}));

  const auto listed = nlohmann::json::parse(Get(DevServer::LIST_PROGRESS_PATH).body);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["target"], first);
  EXPECT_EQ(listed[1]["target"], second);
}

TEST_F(DevserverTest, QueuedRepliesComeFirstThenTheStandingOne) {
  server_.SetRemoteConfig({{"inter_delay", "30"}});
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Status(500));
  server_.QueueReply(DevRoute::RemoteConfig, DevReply::Throttled(42));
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
  const auto started = std::chrono::steady_clock::now();
  server_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(server_.IsRunning());
}

TEST(DevserverTemplateTest, ResolvesConditionsInTheTemplatesOrder) {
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
  for (const char* bad : {"", "[1,2]", R"({"parameters": []})", R"({"parameters": {"k": {"defaultValue": 3}}})",
                          R"({"parameters": {"k": {"defaultValue": {"nothing": 1}}}})",
                          R"({"conditions": {}, "parameters": {}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RemoteConfigTemplate::Resolve(bad, {}).Ok());
  }
}

TEST(DevserverCommandLineTest, FlagsConfigureTheServer) {
  DevServer server;
  const auto options = DevServerCommandLine::Apply(
      {"--port", "0", "--quiet", "--throttle", "config=30", "--once", "valid-user=503", "--valid-user", "false",
       "--delay", "progress=1"},
      server);
  ASSERT_TRUE(options.Ok()) << options.ErrorMessage();
  EXPECT_EQ(options.Value().port, 0);
  ASSERT_TRUE(server.Start(options.Value().port).Ok());

  const auto config = HttpClient::Fetch(HttpRequest::Get(server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH));
  EXPECT_EQ(config.status, 429);
  EXPECT_EQ(config.Header("Retry-After"), "30");
  auto check = HttpRequest::Get(server.BaseUrl() + "/c/s?package=p&gaid=g");
  check.Header("vd", "false");
  EXPECT_EQ(HttpClient::Fetch(check).status, 503);
  EXPECT_EQ(HttpClient::Fetch(check).body, R"({"isValidUser":false})");
}

TEST(DevserverCommandLineTest, BadFlagsAreNamedInTheError) {
  struct Row {
    std::vector<std::string> args;
    const char* mentions;
  };
  const std::vector<Row> rows = {
      {{"--port", "70000"}, "--port"},
      {{"--status", "nowhere=500"}, "unknown route"},
      {{"--status", "config=abc"}, "--status"},
      {{"--consent", "/nonexistent/file.json"}, "--consent"},
      {{"--condition", "beta"}, "--remote-config-template"},
      {{"--frobnicate"}, "unknown option"},
      {{"--delay"}, "needs a value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0]);
    DevServer server;
    const auto options = DevServerCommandLine::Apply(row.args, server);
    ASSERT_FALSE(options.Ok());
    EXPECT_NE(options.ErrorMessage().find(row.mentions), std::string::npos) << options.ErrorMessage();
  }
}

}  // namespace
}  // namespace sixths
