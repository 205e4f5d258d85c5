// A game on a data directory whose file system is read-only: it plays, tells the player in one line
// at the bottom of the window that progress is not being saved, logs the first failed write and then
// a count, and leaves nothing beside the preferences file.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "SixthsProcess.h"
#include "platform/render/PngFile.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

constexpr int WIDTH = 432;
constexpr int HEIGHT = 936;
// The notice sits in the bottom band of the window, in the warning colour (a light red).
constexpr int BAND_TOP = HEIGHT - 110;

int WarningPixelsAtTheBottom(const RasterImage& image) {
  int count = 0;
  for (int y = BAND_TOP; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const std::uint32_t v = image.At(x, y);
      const int r = static_cast<int>((v >> 16) & 0xFF);
      const int g = static_cast<int>((v >> 8) & 0xFF);
      const int b = static_cast<int>(v & 0xFF);
      if (r > 180 && g < 150 && b < 160) ++count;
    }
  }
  return count;
}

int LinesWith(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos ? 1 : 0;
  return count;
}

class ReadOnlyDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a read-only volume needs root";
    if (mount("tmpfs", data_.Path().c_str(), "tmpfs", 0, "size=2m") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(data_.Path().c_str(), MNT_DETACH);
  }

  ProcessOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data_.Path().string()});
    return RunSixths(args);
  }
  // Starts a game, places two pieces and takes a screenshot.
  ProcessOutcome Play(const std::string& shot) {
    const std::string script = "wait 0.6\ntap 216 598\nwait 1\ntap 216 300\nwait 1\nscreenshot " + shot +
                               "\nwait 0.1\nquit\n";
    const auto file = files_.WriteFile("script.txt", script);
    return Run({"--window", "432x936", "--seed", "5", "--script", file.string()});
  }

  TempDirectory data_;
  TempDirectory files_;
  bool mounted_ = false;
};

TEST_F(ReadOnlyDataTest, GamePlaysAndSaysProgressIsNotSaved) {
  // A returning player, so that the taps land on the board.
  ASSERT_EQ(Run({"prefs", "set", "isTutorialShowed", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"prefs", "set", "is_hint_already_showed", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"prefs", "set", "current_level", "3"}).exitCode, 0);
  // The consent question was answered in an earlier run, so no panel covers the game.
  for (const char* key : {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
    ASSERT_EQ(Run({"prefs", "set", key, "1"}).exitCode, 0);
  }

  // The same game on the writable volume first: no notice.
  const std::string writableShot = (files_.Path() / "writable.png").string();
  const auto writable = Play(writableShot);
  ASSERT_EQ(writable.exitCode, 0) << writable.err;
  EXPECT_EQ(WarningPixelsAtTheBottom(PngFile::Load(writableShot)), 0);
  EXPECT_EQ(LinesWith(writable.err, "PlayerPrefs:"), 0) << writable.err;

  ASSERT_EQ(mount(nullptr, data_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=2m"), 0) << std::strerror(errno);
  const std::string shot = (files_.Path() / "read-only.png").string();
  const auto readOnly = Play(shot);
  EXPECT_EQ(readOnly.exitCode, 0) << readOnly.err;
  EXPECT_GT(WarningPixelsAtTheBottom(PngFile::Load(shot)), 100);
  // The first failure with its cause, then one count at the end: not a line per write.
  const std::string file = (data_.Path() / "prefs.db").string();
  EXPECT_EQ(LinesWith(readOnly.err, "PlayerPrefs: preferences file " + file + ": cannot write key"), 1) << readOnly.err;
  EXPECT_EQ(LinesWith(readOnly.err, "the file is read-only"), 1) << readOnly.err;
  EXPECT_EQ(LinesWith(readOnly.err, "writes failed in all"), 1) << readOnly.err;
  EXPECT_EQ(LinesWith(readOnly.err, "PlayerPrefs:"), 2) << readOnly.err;

  // Nothing left beside the file, the level it held is still there and the tool reads it.
  EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file + "-shm"));
  const auto list = Run({"prefs", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("current_level\tint\t3\n"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace sixths
