// The VPN gate in whole runs of the game: a tunnel interface simulated by the settings and the
// embedded reward server answering whether the user is valid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

nlohmann::json TunnelSettings(bool validUser, const std::string& body = "", float delaySeconds = 0.f) {
  std::ifstream in(std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "settings.json");
  auto json = nlohmann::json::parse(in);
  json["scene"]["vpnChecker"]["isLog"] = true;
  json["sdk"]["network"]["extraInterfaces"] = {"tun0"};
  json["servers"]["embedded"]["validUser"] = validUser;
  json["servers"]["embedded"]["validUserBody"] = body;
  json["servers"]["embedded"]["validUserDelaySeconds"] = delaySeconds;
  // No consent panel over the game and no banner beside it: these runs are about the gate.
  json["ads"]["mediation"]["consentDialogState"] = "doesNotApply";
  json["scene"]["adNetworks"]["bannerShowOnLoad"] = false;
  json["servers"]["embedded"]["remoteConfigFile"] =
      (std::filesystem::path(SIXTHS_SOURCE_DIR) / "config" / "remote_config.json").string();
  return json;
}

bool Has(const std::string& out, const std::string& line) { return out.find("###VpnCheck: " + line + "\n") != std::string::npos; }

TEST(VpnGateRunTest, ATunnelKeepsTheGameCoveredUntilTheServerSaysTheUserIsValid) {
  struct Row {
    const char* name;
    nlohmann::json settings;
    bool passed;
    // Text the run must write, and whether dismissing the popup then quits (the VPN message does,
    // the time-out popup does not).
    std::string line;
    bool quits;
  };
  const std::string vpnMessage = R"([NativePopup] show: title "Warning", message "In order to play this game)";
  const std::vector<Row> rows = {
      {"not valid", TunnelSettings(false), false, vpnMessage, true},
      {"valid", TunnelSettings(true), true, "###VpnCheck: VPN allowed. Continue.", false},
      {"malformed", TunnelSettings(true, "<html>"), false,
       "###VpnCheck: = Request responce has no isValidUser: the user counts as not valid", true},
      // The headless clock runs ahead of the server's 3 s: the gate's 10 s time-out comes first.
      {"slow", TunnelSettings(true, "", 3.f), false,
       R"([NativePopup] show: title "", message "Please check your internet connection and try again")", false},
  };
  TempDirectory data;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto settings = data.WriteFile("settings.json", row.settings.dump());
    // The first check runs 2 s after start (and times out 10 s later); then the popup is dismissed.
    const auto script = data.WriteFile("script.txt", "wait 13\npopup-dismiss\nwait 1\n");
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--config", settings.string(), "--headless",
                                    "--seconds", "15", "--script", script.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.out, "_OnVpnFoundHandler")) << outcome.out;
    EXPECT_NE(outcome.out.find(row.line), std::string::npos) << outcome.out;
    EXPECT_EQ(Has(outcome.out, "SET isTestPassed TO True"), row.passed) << outcome.out;
    EXPECT_EQ(Has(outcome.out, "Quit app"), row.quits) << outcome.out;
    // Ads start only once the gate has passed; while it stands refused the manager stays closed.
    EXPECT_EQ(outcome.out.find("###AdnetwInitializer: Init with AdsSettingsNone") != std::string::npos, row.passed) << outcome.out;
    EXPECT_EQ(outcome.out.find("### [ADS]: AdUnits Inited!") != std::string::npos, row.passed) << outcome.out;
  }
}

// In the window: the half-black overlay lies over the game and the VPN message over the overlay, and
// ads stay closed.
TEST(VpnGateRunTest, TheOverlayAndItsMessageShowInTheWindow) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  const auto shot = [&data](bool valid) {
    const std::string file = (data.Path() / (valid ? "valid.png" : "refused.png")).string();
    const auto settings = data.WriteFile("settings.json", TunnelSettings(valid).dump());
    const auto script = data.WriteFile("script.txt", "wait 3\nscreenshot " + file + "\nwait 0.1\nquit\n");
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--config", settings.string(), "--window",
                                    "432x936", "--seed", "5", "--script", script.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Ads stay closed behind a refused gate and start behind a passed one.
    EXPECT_EQ(outcome.out.find("### [ADS]: AdUnits Inited!") != std::string::npos, valid) << outcome.out;
    return PngFile::Load(file);
  };
  const RasterImage refused = shot(false);
  const RasterImage passed = shot(true);
  ASSERT_EQ(refused.width, 432);
  ASSERT_EQ(passed.width, 432);
  const auto brightness = [](const RasterImage& image, int x, int y) {
    const std::uint32_t v = image.At(x, y);
    return static_cast<int>(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF));
  };
  // A corner of the game: dimmed to about half under the overlay.
  const int open = brightness(passed, 20, 900);
  const int covered = brightness(refused, 20, 900);
  EXPECT_LT(covered, open * 2 / 3) << covered << " vs " << open;
  // The middle of the screen carries the popup's card, brighter than the dimmed game around it.
  EXPECT_GT(brightness(refused, 216, 468), covered) << "the VPN message shows over the overlay";
}

}  // namespace
}  // namespace sixths
