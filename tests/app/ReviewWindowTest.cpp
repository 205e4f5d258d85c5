// The store's review card in a real window: asked for by the rate-us start trigger two seconds into
// a fresh start, it lies over everything, lights the stars up to the one pressed, and leaves the
// screen when submitted.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

struct Channels {
  int r, g, b;
};

Channels At(const RasterImage& image, int x, int y) {
  const std::uint32_t v = image.At(x, y);
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

bool IsWhite(const RasterImage& image, int x, int y) {
  const Channels c = At(image, x, y);
  return c.r > 240 && c.g > 240 && c.b > 240;
}

bool IsGold(const RasterImage& image, int x, int y) {
  const Channels c = At(image, x, y);
  return c.r > 200 && c.g > 140 && c.g < 210 && c.b < 80;
}

TEST(ReviewWindowTest, TheCardShowsOverTheGameLightsTheChosenStarsAndLeavesWhenSubmitted) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  std::ifstream in(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::string config = std::regex_replace(
      text.str(), std::regex(R"("showAfterEventCounted": [0-9]+, "secondsToNextShowing": [0-9]+, "isSaveEventCountingBetweenSessions": false,\s*"isTriggerOnStart": false, "isDebug": false)"),
      R"("showAfterEventCounted": 0, "secondsToNextShowing": 0, "isSaveEventCountingBetweenSessions": false, "isTriggerOnStart": true, "isDebug": true)");
  ASSERT_NE(config, text.str()) << "the shipped rate-us fields were not found";
  const auto settings = data.WriteFile("settings.json", config);
  const auto shot = [&data](const std::string& name) { return (data.Path() / (name + ".png")).string(); };
  const auto script = data.WriteFile(
      "script.txt", "wait 3.5\nscreenshot " + shot("card") + "\nwait 0.2\nclick ReviewStar4\nwait 0.3\nscreenshot " +
                        shot("stars") + "\nwait 0.2\nclick ReviewSubmitButton\nwait 0.5\nscreenshot " + shot("after") +
                        "\nwait 0.1\nquit\n");
  const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--window", "432x936", "--seed", "5", "--config",
                                  settings.string(), "--script", script.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("[InAppReview] card submitted 4 star(s)"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("###inapprew Show DONE"), std::string::npos) << outcome.out;

  // 432 × 936: 2200 canvas units are 936 pixels. The sheet covers the bottom 760 units (from y 613);
  // the stars' centres sit 420 units above the bottom (y 757), the fourth 168 units right of the
  // middle (x 287), the fifth 336 (x 359).
  const RasterImage card = PngFile::Load(shot("card"));
  const RasterImage stars = PngFile::Load(shot("stars"));
  const RasterImage after = PngFile::Load(shot("after"));
  ASSERT_EQ(card.width, 432);
  EXPECT_TRUE(IsWhite(card, 20, 660)) << "the sheet";
  EXPECT_TRUE(IsWhite(card, 20, 925)) << "the sheet reaches the bottom, over the banner";
  EXPECT_FALSE(IsGold(card, 287, 757)) << "a star lit before any was chosen";
  EXPECT_TRUE(IsGold(stars, 287, 757)) << "the fourth star";
  EXPECT_FALSE(IsGold(stars, 359, 757)) << "the fifth star lit";
  EXPECT_FALSE(IsWhite(after, 20, 660)) << "the sheet is still up after submitting";
}

}  // namespace
}  // namespace sixths
