// The social login in whole headless runs of the game: the shipped scene with the sign-in answered
// unattended, against a development server of the test's own as the reward server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "platform/sdk/JsonLinesFile.h"
#include "support/TempDirectory.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

class FacebookRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(0).Ok()); }

  [[nodiscard]] std::string SettingsFile(const std::string& loginOutcome) {
    std::ifstream in(std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "settings.json");
    auto json = nlohmann::json::parse(in);
    json["servers"]["rewardServer"] = server_.BaseUrl();
    json["servers"]["embedded"]["remoteConfigFile"] =
        (std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "remote_config.json").string();
    json["sdk"]["facebook"]["loginOutcome"] = loginOutcome;
    return files_.WriteFile("settings.json", json.dump()).string();
  }
  // Presses the login button every few seconds: the remote configuration's arrival takes a number of
  // frames that depends on the machine's load (the headless clock waits at most a millisecond a frame
  // for an answer), and a press on a hidden button only writes a warning. The report then has a few
  // seconds to reach the server before the run ends.
  ProcessOutcome Run(const std::string& loginOutcome) {
    std::string script;
    for (int press = 0; press < 10; ++press) script += "wait 3\nclick FacebookLoginButton\n";
    script += "wait 5\n";
    return RunSixths({"--data-dir", data_.Path().string(), "--config", SettingsFile(loginOutcome), "--headless", "--seed",
                      "3", "--script", files_.WriteFile("script.txt", script).string()});
  }
  [[nodiscard]] std::string StoredAdvertisingId() const {
    std::ifstream in(data_.Path() / "advertising_id");
    std::string id;
    std::getline(in, id);
    return id;
  }

  DevServer server_;
  TempDirectory data_;
  TempDirectory files_;
};

TEST_F(FacebookRunTest, ACancelReportsNothingAndASuccessIsReportedOnceAndNeverOfferedAgain) {
  auto outcome = Run("cancel");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(server_.ProgressReports().empty());

  outcome = Run("accept");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> login = {"/games/progress?game_id=com.tarn.sixths&gaid=" + StoredAdvertisingId() +
                                          "&type=fb_login&is_new_record=True"};
  EXPECT_EQ(server_.AcceptedReports(), login);

  outcome = Run("accept");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(server_.AcceptedReports(), login) << "the button came back after a login";

  // Each run activated the app, from the logger and from the button.
  int activations = 0;
  for (const auto& record : JsonLinesFile::ReadAll(data_.Path() / "facebook" / "app_events.jsonl")) {
    activations += record["name"] == "fb_mobile_activate_app" ? 1 : 0;
  }
  EXPECT_GE(activations, 6);
}

}  // namespace
}  // namespace sixths
