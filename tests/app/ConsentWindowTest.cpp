// The consent panel in a real window: a fresh start with consent applying shows it over the game,
// the accept button answers it and the home screen is seen again; a second start shows no panel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

bool IsAccent(const RasterImage& image, int x, int y) {
  const std::uint32_t v = image.At(x, y);
  const int r = static_cast<int>((v >> 16) & 0xFF);
  const int g = static_cast<int>((v >> 8) & 0xFF);
  return g > 180 && r < 140;
}

TEST(ConsentWindowTest, AFreshStartShowsThePanelAndAcceptingItUncoversTheGame) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  const auto shot = [&data](const std::string& name) { return (data.Path() / (name + ".png")).string(); };
  const auto run = [&](const std::string& script) {
    const auto file = data.WriteFile("script.txt", script);
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--window", "432x936", "--seed", "5", "--script",
                                    file.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  };
  run("wait 3\nscreenshot " + shot("panel") + "\nwait 0.2\nclick AcceptButton\nwait 0.5\nscreenshot " + shot("after") +
      "\nwait 0.1\nquit\n");
  run("wait 3\nscreenshot " + shot("again") + "\nwait 0.1\nquit\n");

  // 432 × 936: 2200 canvas units are 936 pixels. The accept button sits at canvas (0, -775), the home
  // screen's play button at about (140, 580) in pixels, under the panel's partner list.
  const RasterImage panel = PngFile::Load(shot("panel"));
  const RasterImage after = PngFile::Load(shot("after"));
  const RasterImage again = PngFile::Load(shot("again"));
  ASSERT_EQ(panel.width, 432);
  EXPECT_TRUE(IsAccent(panel, 216, 798)) << "the accept button";
  EXPECT_FALSE(IsAccent(panel, 140, 580)) << "the play button is covered";
  EXPECT_TRUE(IsAccent(after, 140, 580)) << "the play button after the answer";
  EXPECT_FALSE(IsAccent(after, 216, 798)) << "no accept button left over";
  EXPECT_TRUE(IsAccent(again, 140, 580)) << "no panel on the second start";
}

}  // namespace
}  // namespace sixths
