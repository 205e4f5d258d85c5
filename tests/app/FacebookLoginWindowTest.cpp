// The social login in a real window: once the consent is answered and the remote configuration
// allows it, the home screen shows the login button; its press opens the sign-in dialog over the
// game, Continue logs in and the button is gone, and a second start on the same device shows none.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

struct Colour {
  int r, g, b;
};

Colour At(const RasterImage& image, int x, int y) {
  const std::uint32_t v = image.At(x, y);
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// The sign-in sheet's blue (header and Continue).
bool IsSheetBlue(const RasterImage& image, int x, int y) {
  const Colour c = At(image, x, y);
  return c.b > 190 && c.r < 90 && c.g > 80;
}

// The game's raised button colour, well above the home screen's dark backdrop.
bool IsButton(const RasterImage& image, int x, int y) {
  const Colour c = At(image, x, y);
  return c.b > 80 && c.r > 30 && c.r < 90;
}

bool IsAccent(const RasterImage& image, int x, int y) {
  const Colour c = At(image, x, y);
  return c.g > 180 && c.r < 140;
}

TEST(FacebookLoginWindowTest, TheButtonOpensTheSignInDialogAndASuccessfulLoginHidesItForGood) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  const auto shot = [&data](const std::string& name) { return (data.Path() / (name + ".png")).string(); };
  const auto run = [&](const std::string& script) {
    const auto file = data.WriteFile("script.txt", script);
    const auto outcome = RunSixths({"--data-dir", data.Path().string(), "--window", "432x936", "--seed", "5", "--script",
                                    file.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("script:"), std::string::npos) << outcome.err;
  };
  run("wait 2.5\nclick AcceptButton\nwait 1.5\nscreenshot " + shot("home") +
      "\nwait 0.2\nclick FacebookLoginButton\nwait 0.5\nscreenshot " + shot("dialog") +
      "\nwait 0.2\nclick FacebookContinueButton\nwait 0.5\nscreenshot " + shot("after") + "\nwait 0.1\nquit\n");
  run("wait 4\nscreenshot " + shot("again") + "\nwait 0.1\nquit\n");

  // 432 × 936: 2200 canvas units are 936 pixels, the centre at (216, 468). The login button sits at
  // canvas (0, -730), the sheet's header at (0, 325) and its Continue button at (0, -150).
  const RasterImage home = PngFile::Load(shot("home"));
  const RasterImage dialog = PngFile::Load(shot("dialog"));
  const RasterImage after = PngFile::Load(shot("after"));
  const RasterImage again = PngFile::Load(shot("again"));
  ASSERT_EQ(home.width, 432);
  EXPECT_TRUE(IsButton(home, 130, 779)) << "the login button on the home screen";
  EXPECT_FALSE(IsSheetBlue(home, 50, 330));
  EXPECT_TRUE(IsSheetBlue(dialog, 50, 330)) << "the sheet's header";
  EXPECT_TRUE(IsSheetBlue(dialog, 120, 532)) << "the Continue button";
  EXPECT_FALSE(IsSheetBlue(after, 50, 330)) << "the dialog is closed";
  EXPECT_FALSE(IsButton(after, 130, 779)) << "the button is hidden after the login";
  EXPECT_TRUE(IsAccent(again, 140, 580)) << "the home screen on the second start";
  EXPECT_FALSE(IsButton(again, 130, 779)) << "no login button for a player who has logged in";
}

}  // namespace
}  // namespace sixths
