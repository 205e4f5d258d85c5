// The test ad in a real window: opened from the mediation debugger (developer key D, on for
// scripts), seen over the game, and closed with the mouse once its close button is there.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

const std::filesystem::path CONFIG_DIR = std::filesystem::path(SIXTHS_SOURCE_DIR) / "config";

struct Colour {
  int r, g, b;
};
Colour At(const RasterImage& image, int x, int y) {
  const std::uint32_t v = image.At(x, y);
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}
bool Near(Colour c, int r, int g, int b) { return std::abs(c.r - r) < 6 && std::abs(c.g - g) < 6 && std::abs(c.b - b) < 6; }

TEST(TestAdWindowTest, AnAdShownFromTheDebuggerCoversTheGameAndClosesWithTheMouse) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  std::ifstream in(CONFIG_DIR / "settings.json");
  nlohmann::json json = nlohmann::json::parse(in);
  json["servers"]["embedded"]["remoteConfigFile"] = (CONFIG_DIR / "remote_config.json").string();
  // No consent panel over the game and no banner under it: the test is about the full-screen ad.
  json["ads"]["mediation"]["consentDialogState"] = "doesNotApply";
  json["scene"]["adNetworks"]["bannerShowOnLoad"] = false;
  auto& interstitial = json["ads"]["mediation"]["interstitial"];
  interstitial["fillRate"] = 1;
  interstitial["displayFailureRate"] = 0;
  interstitial["latencyMedianSeconds"] = 0.3;
  interstitial["latencySpread"] = 0;
  const auto config = data.WriteFile("settings.json", json.dump());
  auto shot = [&](const std::string& name) { return (data.Path() / (name + ".png")).string(); };

  // 432 × 936: 2200 canvas units are 936 pixels, centre (216, 468). The debugger's Show button of the
  // second unit (inter-main) sits at canvas (400, 675), the card's Close button at (0, -360).
  const std::string script = "wait 1.5\nkey d\nwait 0.5\nscreenshot " + shot("debugger") +
                             "\nwait 0.1\ntap 386 181\nwait 1.5\nscreenshot " + shot("ad") + "\nwait 6.5\nscreenshot " + shot("closable") +
                             "\nwait 0.2\ntap 216 621\nwait 0.5\nscreenshot " + shot("after") + "\nwait 0.1\nquit\n";
  const auto file = data.WriteFile("script.txt", script);
  const ProcessOutcome outcome = RunSixths({"--data-dir", data.Path().string(), "--config", config.string(), "--window", "432x936",
                                            "--seed", "3", "--script", file.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("[ad-network] interstitial inter-main displayed"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("[ad-network] interstitial inter-main hidden"), std::string::npos) << outcome.out;

  // The debugger's panel, then the ad's opaque cover.
  EXPECT_TRUE(Near(At(PngFile::Load(shot("debugger")), 10, 10), 0x16, 0x1B, 0x36));
  for (const char* name : {"ad", "closable"}) {
    const Colour covered = At(PngFile::Load(shot(name)), 10, 10);
    EXPECT_TRUE(Near(covered, 0x0B, 0x0F, 0x21)) << name << ": " << covered.r << "," << covered.g << "," << covered.b;
  }
  // The close button (accent green) is there only once its time has come.
  const Colour before = At(PngFile::Load(shot("ad")), 100, 621);
  const Colour closeButton = At(PngFile::Load(shot("closable")), 100, 621);
  EXPECT_FALSE(closeButton.g > 180 && closeButton.r < 140 && before.g > 180) << before.g;
  EXPECT_TRUE(closeButton.g > 180 && closeButton.r < 140) << closeButton.r << "," << closeButton.g << "," << closeButton.b;
  // The home screen's play button, hidden under the card, is seen again.
  const Colour underCard = At(PngFile::Load(shot("closable")), 140, 580);
  const Colour play = At(PngFile::Load(shot("after")), 140, 580);
  EXPECT_FALSE(underCard.g > 180 && underCard.r < 140) << underCard.r << "," << underCard.g << "," << underCard.b;
  EXPECT_TRUE(play.g > 180 && play.r < 140) << play.r << "," << play.g << "," << play.b;
}

}  // namespace
}  // namespace sixths
