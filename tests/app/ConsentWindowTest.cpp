// The consent panel in a real window: a fresh start with consent applying shows it over the game,
// the accept button answers it, the home screen is seen again and ads start (the banner comes up at
// the bottom); a second start shows no panel, announces the stored answers and starts ads at once.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
    return outcome.out;
  };
  const std::string first = run("wait 3\nscreenshot " + shot("panel") + "\nwait 0.2\nclick AcceptButton\nwait 0.5\nscreenshot " +
                                shot("after") + "\nwait 3\nscreenshot " + shot("banner") + "\nwait 0.1\nquit\n");
  const std::string second = run("wait 3\nscreenshot " + shot("again") + "\nwait 0.1\nquit\n");

  // Ads start only after the answer, with it as the consent; the second start announces the stored
  // answers without asking and starts them as well.
  const std::size_t answered = first.find("###GDPRConsent: submitUserConsentAds called with value:True");
  const std::size_t adsStart = first.find("### [ADS]: INIT   banner-main  True");
  ASSERT_NE(answered, std::string::npos) << first;
  ASSERT_NE(adsStart, std::string::npos) << first;
  EXPECT_LT(answered, adsStart) << first;
  EXPECT_NE(first.find("### [ADS]: AdUnits Inited!", adsStart), std::string::npos) << first;
  EXPECT_EQ(second.find("#GDPR_Consent: Request data"), std::string::npos) << second;
  EXPECT_NE(second.find("###GDPRConsent: submitUserConsentAds called with value:True"), std::string::npos) << second;
  EXPECT_NE(second.find("### [ADS]: AdUnits Inited!"), std::string::npos) << second;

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
  // The bottom strip: the game's backdrop while the panel waits, the test banner's edge colour
  // (0x2C3563) once ads have started.
  const RasterImage banner = PngFile::Load(shot("banner"));
  const auto isBannerEdge = [](const RasterImage& image, int x, int y) {
    const std::uint32_t v = image.At(x, y);
    const int r = static_cast<int>((v >> 16) & 0xFF);
    const int g = static_cast<int>((v >> 8) & 0xFF);
    const int b = static_cast<int>(v & 0xFF);
    return std::abs(r - 0x2C) < 8 && std::abs(g - 0x35) < 8 && std::abs(b - 0x63) < 8;
  };
  EXPECT_FALSE(isBannerEdge(after, 4, 932)) << "a banner before ads could start";
  EXPECT_TRUE(isBannerEdge(banner, 4, 932)) << "no banner after the answer";
}

}  // namespace
}  // namespace sixths
