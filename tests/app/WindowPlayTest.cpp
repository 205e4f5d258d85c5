// The game in a real window (under Xvfb when there is no display), played through the same input a
// mouse gives: `tap X Y` at pixel positions, `screenshot FILE`, then the pixels are checked against
// the board the game saved when it quit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/PollUntil.h"
#include "support/ScopedEnv.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

// The layout of the default scene in a 432 × 936 window: 15 world units tall (62.4 px each), the
// ring centred 0.9 units above the middle, slot 0 on top and the ring clockwise from there.
constexpr int WIDTH = 432;
constexpr int HEIGHT = 936;
constexpr float PIXELS_PER_UNIT = HEIGHT / 15.f;
constexpr float RING_Y = 0.9f;
constexpr float RING_RADIUS = 2.15f;
constexpr float SLOT_RADIUS = 0.92f;
// Where a sixth is sampled, from its slot's centre (inside the piece, clear of the hub and rim).
constexpr float SAMPLE_RADIUS = SLOT_RADIUS * 0.62f;
// The coming piece waits under the ring, at 0.7 × 0.8 of a slot's size.
constexpr float COMING_Y = -3.4f;
constexpr float COMING_SAMPLE_RADIUS = SLOT_RADIUS * 0.7f * 0.8f * 0.62f;
// Scripts start playing once the VPN gate's first check (2 s after start) has passed and its overlay
// has faded.
const std::string AFTER_GATE = "wait 2.3\n";
// The interface is 2200 canvas units tall here.
constexpr float CANVAS = HEIGHT / 2200.f;

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.f; }

struct Point {
  int x;
  int y;
};

Point WorldToPixel(float x, float y) {
  return {static_cast<int>(std::lround(WIDTH / 2.f + x * PIXELS_PER_UNIT)),
          static_cast<int>(std::lround(HEIGHT / 2.f - y * PIXELS_PER_UNIT))};
}

Point SlotCentre(int slot) {
  const float a = Radians(90.f - 60.f * static_cast<float>(slot));
  return WorldToPixel(RING_RADIUS * std::cos(a), RING_Y + RING_RADIUS * std::sin(a));
}

Point SixthSample(int slot, int position) {
  const float s = Radians(90.f - 60.f * static_cast<float>(slot));
  const float p = Radians(90.f + 60.f * static_cast<float>(position));
  return WorldToPixel(RING_RADIUS * std::cos(s) + SAMPLE_RADIUS * std::cos(p),
                      RING_Y + RING_RADIUS * std::sin(s) + SAMPLE_RADIUS * std::sin(p));
}

// A point of the interface given in canvas units from the screen's centre.
Point CanvasPoint(float x, float y) {
  return {static_cast<int>(std::lround(WIDTH / 2.f + x * CANVAS)), static_cast<int>(std::lround(HEIGHT / 2.f - y * CANVAS))};
}

struct Colour {
  int r, g, b;
};
Colour At(const RasterImage& image, Point p) {
  const std::uint32_t v = image.At(p.x, p.y);
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}
// The pieces of the first look are warm (coral to pink); empty sixths are the slot's dark blue.
bool IsPiece(Colour c) { return c.r > 200 && c.b < 170; }
bool IsEmptySixth(Colour c) { return c.r < 90 && c.g < 90 && c.b < 130; }

class WindowPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    // A returning player, so that every slot takes taps from the start, a clearing does not bring
    // up the one-time hint over the board and the consent panel does not cover the game.
    ASSERT_EQ(Run({"prefs", "set", "isTutorialShowed", "1", "--int"}).exitCode, 0);
    ASSERT_EQ(Run({"prefs", "set", "is_hint_already_showed", "1", "--int"}).exitCode, 0);
    for (const char* key : {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
      ASSERT_EQ(Run({"prefs", "set", key, "1", "--int"}).exitCode, 0);
    }
  }
  ProcessOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data_.Path().string()});
    return RunSixths(args);
  }
  // The shipped settings without the banner: the banner takes room from the board, and these tests
  // tap and read the board's pixels where a window of this size without ads has them. No banner
  // unit at all: the cap layer repeats the game's start-up banner request until the manager is up,
  // and by then the banner has loaded and would show.
  static nlohmann::json SettingsWithoutBanner() {
    std::ifstream shipped(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
    auto settings = nlohmann::json::parse(shipped);
    settings["scene"]["adNetworks"]["bannerShowOnLoad"] = false;
    settings["scene"]["adNetworks"]["banner"] = "";
    return settings;
  }
  ProcessOutcome Play(const std::string& script, std::vector<std::string> extra = {},
                      const nlohmann::json& settings = SettingsWithoutBanner()) {
    const auto file = data_.WriteFile("script.txt", script);
    const auto config = data_.WriteFile("settings.json", settings.dump());
    std::vector<std::string> args{"--window", "432x936", "--seed", "5", "--script", file.string(), "--config", config.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  std::string Shot(const std::string& name) const { return (data_.Path() / (name + ".png")).string(); }
  nlohmann::json SavedBoard() {
    auto outcome = Run({"prefs", "get", "saved_data"});
    return nlohmann::json::parse(outcome.out);
  }
  static std::string Tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

  TempDirectory data_;
};

TEST_F(WindowPlayTest, PiecesTappedIntoSlotsShowWhereTheyWerePlaced) {
  const Point play = CanvasPoint(0.f, -300.f);
  std::string script = AFTER_GATE + "screenshot " + Shot("home") + "\n" + Tap(play) + "wait 0.6\n";
  for (int slot : {0, 2, 3, 5, 2}) script += Tap(SlotCentre(slot)) + "wait 0.5\n";
  // The plus-one markers float over the sixths for two seconds.
  script += "wait 2.2\nscreenshot " + Shot("board") + "\nwait 0.1\nquit\n";
  const ProcessOutcome outcome = Play(script);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

  const RasterImage home = PngFile::Load(Shot("home"));
  ASSERT_EQ(home.width, WIDTH);
  const Colour button = At(home, CanvasPoint(-200.f, -300.f));
  EXPECT_TRUE(button.g > 150 && button.r < 150) << "the play button shows on the home screen";

  const RasterImage board = PngFile::Load(Shot("board"));
  ASSERT_EQ(board.width, WIDTH);
  const nlohmann::json saved = SavedBoard();
  int placed = 0;
  for (int slot = 0; slot < 6; ++slot) {
    bool filled[6] = {};
    for (const auto& piece : saved["slotDatas"][slot]["sliceDatas"]) {
      for (int p = piece["angle"].get<int>(); p <= piece["angle"].get<int>() + piece["type"].get<int>(); ++p) filled[p] = true;
    }
    for (int p = 0; p < 6; ++p) {
      SCOPED_TRACE("slot " + std::to_string(slot) + " position " + std::to_string(p));
      const Colour c = At(board, SixthSample(slot, p));
      EXPECT_TRUE(filled[p] ? IsPiece(c) : IsEmptySixth(c)) << c.r << "," << c.g << "," << c.b;
      placed += filled[p];
    }
  }
  EXPECT_GE(placed, 5);
}

TEST_F(WindowPlayTest, TapsOutsideTheWindowWarnAndOnlyWrittenScreenshotsAreAnnounced) {
  const std::string unwritable = (data_.Path() / "no-such-folder" / "x.png").string();
  const std::string script = "wait 0.3\ntap 5000 10\ntap 100 936\ntap 431 935\nscreenshot " + unwritable +
                             "\nscreenshot " + Shot("good") + "\nwait 0.3\nquit\n";
  const ProcessOutcome outcome = Play(script);
  EXPECT_NE(outcome.err.find("script: tap 5000 10: outside the 432x936 window"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("script: tap 100 936: outside the 432x936 window"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("script: tap 431 935"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("cannot write screenshot " + unwritable), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out.find("Screenshot: " + unwritable), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Screenshot: " + Shot("good") + "\n"), std::string::npos) << outcome.out;
}

TEST_F(WindowPlayTest, AFilledSlotClearsWithItsNeighboursOnScreen) {
  // Slot 0 holds five sixths, slot 1 one; the current piece fills slot 0. Slot 3 stays as it is.
  const nlohmann::json board = {
      {"currentTurn", {{"type", 0}, {"angle", 5}}},
      {"nextTurn", {{"type", 0}, {"angle", 0}}},
      {"slotDatas",
       {{{"sliceDatas", {{{"type", 2}, {"angle", 0}}, {{"type", 1}, {"angle", 3}}}}},
        {{"sliceDatas", {{{"type", 0}, {"angle", 2}}}}},
        {{"sliceDatas", nlohmann::json::array()}},
        {{"sliceDatas", {{{"type", 0}, {"angle", 4}}}}},
        {{"sliceDatas", nlohmann::json::array()}},
        {{"sliceDatas", nlohmann::json::array()}}}}};
  ASSERT_EQ(Run({"prefs", "set", "saved_data", board.dump(), "--string"}).exitCode, 0);
  const std::string script = AFTER_GATE + Tap(CanvasPoint(0.f, -300.f)) + "wait 0.5\nscreenshot " + Shot("before") +
                             "\n" + Tap(SlotCentre(0)) + "wait 2.6\nscreenshot " + Shot("after") + "\nwait 0.1\nquit\n";
  const ProcessOutcome outcome = Play(script);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const RasterImage before = PngFile::Load(Shot("before"));
  const RasterImage after = PngFile::Load(Shot("after"));
  ASSERT_EQ(after.width, WIDTH);
  EXPECT_TRUE(IsPiece(At(before, SixthSample(0, 0))));
  EXPECT_TRUE(IsPiece(At(before, SixthSample(1, 2))));
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(IsEmptySixth(At(after, SixthSample(0, p))));
    EXPECT_TRUE(IsEmptySixth(At(after, SixthSample(1, p))));
  }
  EXPECT_TRUE(IsPiece(At(after, SixthSample(3, 4)))) << "a slot two steps away keeps its piece";
}

TEST_F(WindowPlayTest, TheTapThatReachesTheGoalCompletesTheLevel) {
  // One point short of level 1's goal of 100; any piece in an empty slot reaches it.
  ASSERT_EQ(Run({"prefs", "set", "current_score", "99", "--int"}).exitCode, 0);
  const std::string script = AFTER_GATE + Tap(CanvasPoint(0.f, -300.f)) + "wait 0.6\n" + Tap(SlotCentre(2)) +
                             "wait 0.6\nscreenshot " + Shot("complete") + "\nwait 1.5\nquit\n";
  const ProcessOutcome outcome = Play(script);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const RasterImage complete = PngFile::Load(Shot("complete"));
  ASSERT_EQ(complete.width, WIDTH);
  int gold = 0;
  for (int x = 0; x < WIDTH; ++x) {
    for (int y = HEIGHT / 2 - 30; y < HEIGHT / 2 + 30; ++y) {
      const Colour c = At(complete, {x, y});
      gold += c.r > 200 && c.g > 170 && c.b < 140;
    }
  }
  EXPECT_GT(gold, 200) << "the level-complete text";
  EXPECT_EQ(Run({"prefs", "get", "current_level"}).out, "2\n");
  EXPECT_EQ(Run({"prefs", "get", "current_score"}).out, "0\n");
}

TEST_F(WindowPlayTest, TheComingPieceShowsEachOfItsSixthsWhereItWillLand) {
  // The coming piece is a three-sixth piece at angle 1: positions 1, 2 and 3, counter-clockwise from
  // the top, as it would lie in a slot.
  const nlohmann::json board = {{"currentTurn", {{"type", 0}, {"angle", 0}}},
                                {"nextTurn", {{"type", 2}, {"angle", 1}}},
                                {"slotDatas", nlohmann::json::array({{{"sliceDatas", nlohmann::json::array()}},
                                                                     {{"sliceDatas", nlohmann::json::array()}},
                                                                     {{"sliceDatas", nlohmann::json::array()}},
                                                                     {{"sliceDatas", nlohmann::json::array()}},
                                                                     {{"sliceDatas", nlohmann::json::array()}},
                                                                     {{"sliceDatas", nlohmann::json::array()}}})}};
  ASSERT_EQ(Run({"prefs", "set", "saved_data", board.dump(), "--string"}).exitCode, 0);
  const std::string script =
      AFTER_GATE + Tap(CanvasPoint(0.f, -300.f)) + "wait 0.7\nscreenshot " + Shot("coming") + "\nwait 0.1\nquit\n";
  const ProcessOutcome outcome = Play(script);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const RasterImage shot = PngFile::Load(Shot("coming"));
  ASSERT_EQ(shot.width, WIDTH);
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    const float a = Radians(90.f + 60.f * static_cast<float>(p));
    const Colour c = At(shot, WorldToPixel(COMING_SAMPLE_RADIUS * std::cos(a), COMING_Y + COMING_SAMPLE_RADIUS * std::sin(a)));
    EXPECT_EQ(IsPiece(c), p >= 1 && p <= 3) << c.r << "," << c.g << "," << c.b;
  }
  // The "Next" label: light text under the piece, centred on the ring's axis.
  int label = 0;
  int sumX = 0;
  const Point below = WorldToPixel(0.f, COMING_Y - 0.75f);
  for (int y = below.y - 12; y <= below.y + 12; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const Colour c = At(shot, {x, y});
      if (c.r > 120 && c.g > 130 && c.b > 170) {
        ++label;
        sumX += x;
      }
    }
  }
  ASSERT_GT(label, 30) << "the Next label";
  EXPECT_NEAR(sumX / label, WIDTH / 2, 6);
}

// The level-complete text pops in with an overshoot; at no moment of it, in no window shape, may
// it reach the window's sides.
TEST_F(WindowPlayTest, TheLevelCompleteTextFitsTheWindowAllThroughItsPopIn) {
  for (const char* size : {"432x936", "360x900", "768x1024", "900x600"}) {
    SCOPED_TRACE(size);
    // Each run quits during the level-change second and so saves its board; the next starts afresh.
    Run({"prefs", "delete", "saved_data"});
    ASSERT_EQ(Run({"prefs", "set", "current_level", "1", "--int"}).exitCode, 0);
    ASSERT_EQ(Run({"prefs", "set", "current_score", "99", "--int"}).exitCode, 0);
    const int width = std::stoi(size);
    const int height = std::stoi(std::string(size).substr(std::string(size).find('x') + 1));
    // The play button and a slot near the middle line, in pixels of this window.
    std::string script = AFTER_GATE + "tap " + std::to_string(width / 2) + " " + std::to_string(height * 63 / 100) +
                         "\nwait 0.6\ntap-slot 3\nwait 0.2\n";
    for (int i = 0; i < 6; ++i) script += "wait 0.05\nscreenshot " + Shot(fmt::format("pop{}", i)) + "\n";
    script += "wait 0.1\nquit\n";
    const auto file = data_.WriteFile("pop.txt", script);
    const auto config = data_.WriteFile("settings.json", SettingsWithoutBanner().dump());
    const ProcessOutcome outcome = Run({"--window", size, "--seed", "5", "--script", file.string(), "--config", config.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    int goldInside = 0;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const RasterImage shot = PngFile::Load(Shot(fmt::format("pop{}", i)));
      ASSERT_EQ(shot.width, width);
      for (int y = 0; y < shot.height; ++y) {
        for (int x : {0, 1, 2, width - 3, width - 2, width - 1}) {
          const Colour c = At(shot, {x, y});
          EXPECT_FALSE(c.r > 200 && c.g > 170 && c.b < 140) << "gold at the side, x " << x << " y " << y;
        }
      }
      for (int x = 0; x < width; ++x) {
        const Colour middle = At(shot, {x, height / 2});
        goldInside += middle.r > 200 && middle.g > 170 && middle.b < 140;
      }
    }
    EXPECT_GT(goldInside, 0) << "the text was shown";
  }
}

// From 9:22.5 (360 × 900) to 3:4 the whole ring stays inside the window and the level circle keeps
// clear of the pause button.
TEST_F(WindowPlayTest, TheBoardAndTheTopBarFitNarrowAndSquarishWindows) {
  const auto isRim = [](Colour c) { return c.b > 100 && c.r < 75 && c.g < 85; };
  for (const char* size : {"360x900", "450x1100", "540x1260", "768x1024"}) {
    SCOPED_TRACE(size);
    const int width = std::stoi(size);
    const auto file = data_.WriteFile("fit.txt", AFTER_GATE + "click PlayButton\nwait 0.6\nscreenshot " + Shot("fit") + "\nwait 0.1\nquit\n");
    const auto config = data_.WriteFile("settings.json", SettingsWithoutBanner().dump());
    const ProcessOutcome outcome = Run({"--window", size, "--seed", "5", "--script", file.string(), "--config", config.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const RasterImage shot = PngFile::Load(Shot("fit"));
    ASSERT_EQ(shot.width, width);
    int rimLeft = 0;
    int rimRight = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x : {0, width - 1}) EXPECT_FALSE(isRim(At(shot, {x, y}))) << "a slot cut at x " << x << " y " << y;
      for (int x = 1; x < width - 1; ++x) {
        if (!isRim(At(shot, {x, y}))) continue;
        rimLeft += x < width / 3;
        rimRight += x >= width * 2 / 3;
      }
    }
    EXPECT_GT(rimLeft, 0);
    EXPECT_GT(rimRight, 0);

    // The current level's teal circle; just left of it is the top bar's background, not the pause
    // button's disc.
    Point leftmost{width, 0};
    for (int y = 0; y < shot.height / 5; ++y) {
      for (int x = 0; x < width / 2; ++x) {
        const Colour c = At(shot, {x, y});
        if (c.g > 200 && c.b > 170 && c.r < 130 && x < leftmost.x) leftmost = {x, y};
      }
    }
    ASSERT_LT(leftmost.x, width / 2) << "the level circle";
    ASSERT_GE(leftmost.x, 4);
    const Colour beside = At(shot, {leftmost.x - 4, leftmost.y});
    EXPECT_LT(beside.b, 88) << "the pause button under the level circle: " << beside.r << "," << beside.g << "," << beside.b;
  }
}

// In a window the rate button hands the store page to the desktop's opener (found on PATH).
TEST_F(WindowPlayTest, TheRateButtonOpensTheStorePageWithTheDesktopOpener) {
  const auto bin = data_.Path() / "bin";
  std::filesystem::create_directories(bin);
  const auto opener = data_.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opened\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  test::ScopedEnv path("PATH");
  ::setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  const ProcessOutcome outcome = Play(AFTER_GATE + "click RateButton\nwait 0.5\nquit\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Application: open URL "), std::string::npos) << outcome.out;
  ASSERT_TRUE(test::PollUntil([] {}, [&] { return std::filesystem::exists(bin / "opened"); }));
  std::ifstream in(bin / "opened");
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(line.find("/store/apps/details?id="), std::string::npos) << line;
}

TEST_F(WindowPlayTest, TheTopBarKeepsToTheSimulatedSafeArea) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    float top;  // pixels the notch covers
  };
  const Row rows[] = {
      {"no reported inset: the estimate for a tall screen", {}, HEIGHT * 0.0352f},
      {"a reported top inset of 150 pixels", {"--safe-area", "150,0,0,0"}, 150.f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessOutcome outcome = Play(AFTER_GATE + Tap(CanvasPoint(0.f, -300.f)) + "wait 0.5\nscreenshot " + Shot("bar") + "\nwait 0.1\nquit\n", row.args);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const RasterImage bar = PngFile::Load(Shot("bar"));
    ASSERT_EQ(bar.width, WIDTH);
    // The round pause button (its left half, beside the pictogram) sits 100 units below the safe top.
    const Colour disc = At(bar, {static_cast<int>(std::lround(70.f * CANVAS)), static_cast<int>(std::lround(row.top + 100.f * CANVAS))});
    EXPECT_TRUE(disc.r > 0x20 && disc.r < 0x38 && disc.b > 0x50 && disc.b < 0x70) << disc.r << "," << disc.g << "," << disc.b;
  }
}

TEST_F(WindowPlayTest, PauseAndOutOfMovesScreensShow) {
  // The pause button sits in the top-left corner of the safe area (the tall window loses 3.52 % at
  // the top to the notch estimate).
  const float safeTop = HEIGHT * 0.0352f;
  const Point pause{static_cast<int>(std::lround(100.f * CANVAS)), static_cast<int>(std::lround(safeTop + 100.f * CANVAS))};
  const std::string script = AFTER_GATE + Tap(CanvasPoint(0.f, -300.f)) + "wait 0.6\n" + Tap(pause) + "wait 0.5\nscreenshot " +
                             Shot("pause") + "\n" + Tap(CanvasPoint(-200.f, 190.f)) + "wait 0.5\nkey O\nwait 0.6\nscreenshot " +
                             Shot("out") + "\nwait 0.1\nquit\n";
  // Pausing and running out of moves ask for an interstitial; with none ever filled, the screens
  // themselves are what the window shows.
  auto settings = SettingsWithoutBanner();
  settings["ads"]["mediation"]["interstitial"]["fillRate"] = 0;
  const ProcessOutcome outcome = Play(script, {}, settings);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const RasterImage paused = PngFile::Load(Shot("pause"));
  ASSERT_EQ(paused.width, WIDTH);
  const Colour resume = At(paused, CanvasPoint(-200.f, 190.f));
  EXPECT_TRUE(resume.g > 150 && resume.r < 150) << "the resume button of the pause screen";
  const Colour panel = At(paused, CanvasPoint(-360.f, -450.f));
  EXPECT_TRUE(panel.r < 40 && panel.b > 40) << "the pause panel";

  const RasterImage out = PngFile::Load(Shot("out"));
  ASSERT_EQ(out.width, WIDTH);
  int warm = 0;
  for (int x = 0; x < WIDTH; ++x) {
    for (int y = HEIGHT / 2 - 30; y < HEIGHT / 2 + 30; ++y) {
      const Colour c = At(out, {x, y});
      warm += c.r > 200 && c.g < 140;
    }
  }
  EXPECT_GT(warm, 200) << "the out-of-moves text";
}

}  // namespace
}  // namespace sixths
