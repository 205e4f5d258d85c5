#include "app/NetworkServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "platform/engine/Debug.h"
#include "platform/sdk/IRemoteConfigService.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

const std::filesystem::path CONFIG_DIR = std::filesystem::path(SIXTHS_SOURCE_DIR) / "config";

// Parsed afresh on each call, so a test can change its copy without affecting the next one.
nlohmann::json DefaultSettingsJson() {
  std::ifstream in(CONFIG_DIR / "settings.json");
  return nlohmann::json::parse(in);
}

class NetworkServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::AddSink(log_); }
  // The sinks belong to the process, not to the fixture: a sink left behind would go on collecting
  // the lines of later tests.
  void TearDown() override { Debug::RemoveSink(log_); }

  Result<std::unique_ptr<NetworkServices>> StartWith(const nlohmann::json& json, EmbeddedServerHost* host = nullptr,
                                                      std::map<std::string, std::string> remoteOverrides = {}) {
    auto settings = Settings::Parse(json.dump(), "settings.json");
    EXPECT_TRUE(settings) << settings.ErrorMessage();
    if (!settings) return Error{settings.ErrorMessage()};
    settings.Value().servers.embedded.remoteConfigOverrides = std::move(remoteOverrides);
    return NetworkServices::Start(settings.Value(), CONFIG_DIR, host);
  }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(NetworkServicesTest, DefaultSettingsServeEverythingFromTheEmbeddedServer) {
  auto services = StartWith(DefaultSettingsJson());
  ASSERT_TRUE(services) << services.ErrorMessage();
  const ServerAddresses addresses = ServerAddresses::Get();
  ASSERT_NE(services.Value()->embedded(), nullptr);
  const std::string base = services.Value()->embedded()->BaseUrl();
  EXPECT_EQ(addresses.rewardServer, base);
  EXPECT_EQ(addresses.consentTexts, base);
  EXPECT_EQ(addresses.consentStorage, base);
  // The remote configuration address is complete with its path, while the other three are bare
  // base addresses to which the requests below add their own path.
  EXPECT_EQ(addresses.remoteConfig, base + DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(HttpClient::Default(), &services.Value()->client());

  const auto consent = HttpClient::Fetch(HttpRequest::Get(addresses.consentTexts + DevServer::CONSENT_PATH_KVR));
  EXPECT_EQ(consent.status, 200);
  const auto config = HttpClient::Fetch(HttpRequest::Get(addresses.remoteConfig));
  // The shipped answer turns the hint on and holds every key the game reads, with the values a
  // published game would serve.
  EXPECT_EQ(nlohmann::json::parse(config.body),
            nlohmann::json::parse(R"({"is_hint_allowed": "true", "rewarded_count_1": "2",)"
                                  R"( "sessionLenghtToInvokeBonusMessage": "10", "isPartOfBonusExperiment": "false",)"
                                  R"( "facebook_login_button_enable": "true"})"));
  const auto valid = HttpClient::Fetch(HttpRequest::Get(addresses.rewardServer + "/c/s?package=p&gaid=g").Header("vd", "false"));
  EXPECT_EQ(nlohmann::json::parse(valid.body)["isValidUser"], true);

  // Dropping the services must also empty the shared addresses and unset the default client, which
  // would otherwise point at a destroyed object. The local addresses variable is a copy, so the
  // check has to call Get again.
  services.Value().reset();
  EXPECT_EQ(ServerAddresses::Get().remoteConfig, "");
  EXPECT_EQ(HttpClient::Default(), nullptr);
}

TEST_F(NetworkServicesTest, AnEmbeddedServerThatIsDownRefusesEveryRequest) {
  auto json = DefaultSettingsJson();
  json["servers"]["embedded"]["down"] = true;
  auto services = StartWith(json);
  ASSERT_TRUE(services) << services.ErrorMessage();
  // A server that is down does not fail the start: there is just no server object, and a fetch
  // comes back as Refused.
  EXPECT_EQ(services.Value()->embedded(), nullptr);
  const auto refused = HttpClient::Fetch(HttpRequest::Get(ServerAddresses::Get().remoteConfig));
  EXPECT_EQ(refused.failure, HttpFailure::Refused);
  services.Value()->AttachToFrameLoop(true);
  // The expected line takes its address from ServerAddresses, so the check holds whatever the port
  // is.
  EXPECT_TRUE(log_->Contains(
      fmt::format("Servers: the embedded server at {} is down (servers.embedded.down)",
                  ServerAddresses::Get().rewardServer)));
}

TEST_F(NetworkServicesTest, SetAddressesAreUsedAndTheRestComeFromTheEmbeddedServer) {
  auto json = DefaultSettingsJson();
  json["servers"]["rewardServer"] = "https://reward.example.com";
  auto services = StartWith(json);
  ASSERT_TRUE(services) << services.ErrorMessage();
  EXPECT_EQ(ServerAddresses::Get().rewardServer, "https://reward.example.com");
  // Only the start of the address is compared, which leaves the port open.
  EXPECT_TRUE(ServerAddresses::Get().consentTexts.starts_with("http://127.0.0.1:"));

  // The old services must go before the next start. In a plain assignment Start would fill the
  // shared addresses first, and the old object, destroyed afterwards, would clear them again.
  services.Value().reset();
  json["servers"]["embedded"]["enabled"] = false;
  services = StartWith(json);
  ASSERT_TRUE(services) << services.ErrorMessage();
  EXPECT_EQ(ServerAddresses::Get().rewardServer, "https://reward.example.com");
  // With the embedded server switched off nothing fills the gaps: an address that the settings
  // leave out stays empty.
  EXPECT_EQ(ServerAddresses::Get().remoteConfig, "");
}

TEST_F(NetworkServicesTest, FilesTheServerCannotServeStopTheStart) {
  TempDirectory dir;
  dir.WriteFile("template.json", R"({"parameters": {"inter_delay": {"defaultValue": {"value": "30"},
      "conditionalValues": {"beta": {"value": "10"}}}}})");
  dir.WriteFile("broken.json", "{not json");
  // The value owns its text because the paths are built from temporaries; key and mentions point
  // at literals. The mentions text is looked for only in rows that must fail.
  struct Row {
    const char* key;
    std::string value;
    bool ok;
    const char* mentions;
  };
  const std::vector<Row> rows = {
      {"remoteConfigTemplate", (dir.Path() / "template.json").string(), true, ""},
      {"remoteConfigTemplate", (dir.Path() / "missing.json").string(), false, "servers.embedded.remoteConfigTemplate"},
      {"remoteConfigFile", (dir.Path() / "broken.json").string(), false, "servers.embedded.remoteConfigFile"},
      {"consentFile", (dir.Path() / "missing.json").string(), false, "servers.embedded.consentFile"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " = " + row.value);
    auto json = DefaultSettingsJson();
    json["servers"]["embedded"][row.key] = row.value;
    // Makes beta the active condition: the template's inter_delay is then served as its
    // conditional value "10" and not as the default "30".
    json["servers"]["embedded"]["conditions"] = {"beta"};
    // Declared inside the loop, so the services of one row are destroyed before the next row
    // starts its own.
    auto services = StartWith(json);
    ASSERT_EQ(services.Ok(), row.ok) << services.ErrorMessage();
    if (row.ok) {
      const auto config = HttpClient::Fetch(HttpRequest::Get(ServerAddresses::Get().remoteConfig));
      EXPECT_EQ(nlohmann::json::parse(config.body), nlohmann::json::parse(R"({"inter_delay": "10"})"));
    } else {
      EXPECT_NE(services.ErrorMessage().find(row.mentions), std::string::npos) << services.ErrorMessage();
    }
  }
}

// A hosted server outlives the services of a run, and each run serves its own documents and replies
// on it, none left from the run before.
TEST_F(NetworkServicesTest, AHostedServerServesEachRunItsOwnDocuments) {
  TempDirectory dir;
  dir.WriteFile("consent.json", R"({"data": []})");
  EmbeddedServerHost host;
  auto first = DefaultSettingsJson();
  first["servers"]["embedded"]["consentFile"] = (dir.Path() / "consent.json").string();
  first["servers"]["embedded"]["validUserBody"] = "not json";
  auto services = StartWith(first, &host, {{"inter_delay", "5"}});
  ASSERT_TRUE(services) << services.ErrorMessage();
  const std::string base = services.Value()->embedded()->BaseUrl();
  const auto consent = [&] { return HttpClient::Fetch(HttpRequest::Get(base + DevServer::CONSENT_PATH_KVR)).body; };
  const auto remote = [&] { return nlohmann::json::parse(HttpClient::Fetch(HttpRequest::Get(base + DevServer::REMOTE_CONFIG_PATH)).body); };
  const auto valid = [&] { return HttpClient::Fetch(HttpRequest::Get(base + "/c/s?package=p&gaid=g").Header("vd", "false")).body; };
  EXPECT_EQ(consent(), R"({"data": []})");
  EXPECT_EQ(remote()["inter_delay"], "5");
  EXPECT_EQ(valid(), "not json");

  services.Value().reset();
  EXPECT_EQ(consent(), R"({"data": []})") << "the server is still up between runs";

  services = StartWith(DefaultSettingsJson(), &host);
  ASSERT_TRUE(services) << services.ErrorMessage();
  ASSERT_NE(services.Value()->embedded(), nullptr);
  EXPECT_EQ(services.Value()->embedded()->BaseUrl(), base);
  EXPECT_EQ(ServerAddresses::Get().remoteConfig, base + DevServer::REMOTE_CONFIG_PATH);
  EXPECT_EQ(services.Value()->embedded()->RequestCount(), 0u);
  EXPECT_EQ(consent(), DevServer::DefaultConsentText());
  EXPECT_FALSE(remote().contains("inter_delay"));
  EXPECT_EQ(remote()["is_hint_allowed"], "true");
  EXPECT_EQ(nlohmann::json::parse(valid())["isValidUser"], true);
}

// These values are already refused by Parse, so no service is started. The files in the test above
// pass Parse and are found out only by Start.
TEST_F(NetworkServicesTest, BadNetworkSettingsAreRefused) {
  struct Row {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    const char* mentions;
  };
  // Each change is made to a fresh copy, so a row has a single bad value and the message must name
  // its key. The port 70000 lies above 65535, the highest there is.
  const std::vector<Row> rows = {
      {"reachability", [](nlohmann::json& j) { j["sdk"]["network"]["reachability"] = "wifi"; }, "sdk.network.reachability"},
      {"dependency status", [](nlohmann::json& j) { j["sdk"]["firebase"]["dependencyResults"] = {"Broken"}; },
       "sdk.firebase.dependencyResults"},
      {"address without scheme", [](nlohmann::json& j) { j["servers"]["rewardServer"] = "reward.example.com"; },
       "servers.rewardServer"},
      {"port", [](nlohmann::json& j) { j["servers"]["embedded"]["port"] = 70000; }, "servers.embedded.port"},
      {"fetch timeout", [](nlohmann::json& j) { j["sdk"]["firebase"]["fetchTimeoutSeconds"] = 0; },
       "sdk.firebase.fetchTimeoutSeconds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto json = DefaultSettingsJson();
    row.change(json);
    const auto settings = Settings::Parse(json.dump(), "settings.json");
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.ErrorMessage().find(row.mentions), std::string::npos) << settings.ErrorMessage();
  }
}

// The game as a user runs it: the remote configuration comes from the embedded server, and with the
// server down the fetch fails and the game plays on.
TEST(NetworkServicesRunTest, HeadlessRunFetchesTheRemoteConfigurationOnce) {
  TempDirectory data;
  // The headless clock waits at most a millisecond a frame for an answer, so on a loaded machine a
  // fetch can take a few seconds of game time: the runs are long enough for that.
  const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--headless", "--seconds", "20"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("### [FirebaseRemote]: RemoteConfig configured and ready!\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("### [FirebaseRemote]: Data loaded!\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("### [FirebaseRemote]: CallOnFetched\n"), std::string::npos) << outcome.out;

  auto json = DefaultSettingsJson();
  json["servers"]["embedded"]["down"] = true;
  json["servers"]["embedded"]["remoteConfigFile"] = (CONFIG_DIR / "remote_config.json").string();
  const auto file = data.WriteFile("down.json", json.dump());
  const auto down = RunSixths({"--data-dir", data.Path().string(), "--config", file.string(), "--headless", "--seconds", "20"});
  ASSERT_EQ(down.exitCode, 0) << down.err;
  EXPECT_NE(down.out.find("### [FirebaseRemote]: Fetch encountered an error.\n"), std::string::npos) << down.out;
  EXPECT_NE(down.out.find("Fetch failed for unknown reason\n"), std::string::npos) << down.out;
  EXPECT_EQ(down.out.find("Data loaded!"), std::string::npos) << down.out;
}

// The remote configuration's throttle outlives the run: a second start within the server's
// Retry-After refuses the fetch without asking.
TEST(NetworkServicesRunTest, AThrottledStartMakesNoRequestOnTheNextStart) {
  DevServer server;
  ASSERT_TRUE(server.Start(0).Ok());
  server.QueueReply(DevRoute::RemoteConfig, DevReply::Throttled(3600));
  TempDirectory data;
  auto json = DefaultSettingsJson();
  json["servers"]["remoteConfig"] = server.BaseUrl() + DevServer::REMOTE_CONFIG_PATH;
  const auto file = data.WriteFile("throttled.json", json.dump());
  const std::vector<std::string> args = {"--data-dir", data.Path().string(), "--config", file.string(),
                                         "--headless", "--seconds", "20"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const auto outcome = RunSixths(args);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Fetch throttled until "), std::string::npos) << outcome.out;
    EXPECT_EQ(server.Requests(DevRoute::RemoteConfig).size(), 1u);
  }
}

}  // namespace
}  // namespace sixths
