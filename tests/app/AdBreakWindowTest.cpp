// The ad break in a real window: a script asks for an interstitial, the ad-break screen covers the
// game with its countdown, then the test ad covers everything and the screen is gone once it closes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
// The home screen's green play button.
bool PlayGreen(Colour c) { return c.g > 180 && c.r < 140; }
// Light pixels (the countdown's digits) in the box around (cx, cy).
int LightPixels(const RasterImage& image, int cx, int cy, int half) {
  int count = 0;
  for (int y = cy - half; y <= cy + half; ++y) {
    for (int x = cx - half; x <= cx + half; ++x) {
      const Colour c = At(image, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++count;
    }
  }
  return count;
}

TEST(AdBreakWindowTest, TheCountdownCoversTheGameBeforeTheAdAndGoesWithIt) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  std::ifstream in(CONFIG_DIR / "settings.json");
  nlohmann::json json = nlohmann::json::parse(in);
  json["servers"]["embedded"]["remoteConfigFile"] = (CONFIG_DIR / "remote_config.json").string();
  json["scene"]["adNetworks"]["isShowAdsBreak"] = true;
  // No consent panel over the game: the test is about the ad break.
  json["ads"]["mediation"]["consentDialogState"] = "doesNotApply";
  auto& interstitial = json["ads"]["mediation"]["interstitial"];
  interstitial["fillRate"] = 1;
  interstitial["displayFailureRate"] = 0;
  interstitial["latencyMedianSeconds"] = 0.3;
  interstitial["latencySpread"] = 0;
  const auto config = data.WriteFile("settings.json", json.dump());
  auto shot = [&](const std::string& name) { return (data.Path() / (name + ".png")).string(); };

  // The countdown sits just below the centre (216, 468). A screenshot shows the end of its frame, so
  // a script line in the same frame (the show, the close) would already be in it.
  // After the close, the game is looked at 1.5 s later: on a loaded machine the frames that hand the
  // close to the main thread and fade the break out come slowly.
  // Ads start once the VPN gate's first test has passed, two seconds after start-up.
  const std::string script = "wait 4.5\nscreenshot " + shot("game") + "\nwait 0.1\nad-show interstitial\nwait 1\nscreenshot " + shot("break") +
                             "\nwait 3\nscreenshot " + shot("ad") + "\nwait 0.2\nad-close\nwait 1.5\nscreenshot " + shot("after") +
                             "\nwait 0.1\nquit\n";
  const auto file = data.WriteFile("script.txt", script);
  const ProcessOutcome outcome = RunSixths({"--data-dir", data.Path().string(), "--config", config.string(), "--window", "432x936",
                                            "--seed", "3", "--script", file.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("###Spinner: Show Action!"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("### [ADS]: interstitial : Closed showing"), std::string::npos) << outcome.out;

  const RasterImage game = PngFile::Load(shot("game"));
  const RasterImage breakShot = PngFile::Load(shot("break"));
  const RasterImage after = PngFile::Load(shot("after"));
  // 432 × 936 pixels: the play button at (216, 596) under the break's backdrop.
  EXPECT_TRUE(PlayGreen(At(game, 216, 596)));
  EXPECT_FALSE(PlayGreen(At(breakShot, 216, 596)));
  EXPECT_GT(LightPixels(breakShot, 216, 476, 40), 100) << "the countdown's digit";
  // The test ad's own opaque cover lies over the break.
  const Colour cover = At(PngFile::Load(shot("ad")), 10, 10);
  EXPECT_TRUE(std::abs(cover.r - 0x0B) < 6 && std::abs(cover.g - 0x0F) < 6 && std::abs(cover.b - 0x21) < 6)
      << cover.r << "," << cover.g << "," << cover.b;
  EXPECT_TRUE(PlayGreen(At(after, 216, 596))) << "the game is seen again";
}

}  // namespace
}  // namespace sixths
