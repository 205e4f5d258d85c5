/*
 * Tests finding the desktop's URL opener on a search path and handing it web addresses. A small
 * shell script stands in for the real opener and records its arguments in a file beside itself,
 * which the tests read back. Open does not give the script's output to the caller, so the tests
 * poll until that file appears.
 */
#include "platform/process/DesktopUrlOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/PollUntil.h"

namespace sixths {
namespace {

namespace fs = std::filesystem;

class DesktopUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sixths-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "empty");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An opener that writes its arguments, one a line, beside itself.
  fs::path WriteFakeOpener(bool executable) {
    const fs::path program = dir_ / "bin" / DesktopUrlOpener::PROGRAM;
    // The arguments go to a temporary name first and are then renamed. The rename makes "opened"
    // appear in one step, so a test that sees the file never reads half of it.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                              "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n";
    // The permissions are replaced, not added to, so a later call can turn the same file from
    // plain to executable.
    fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return program;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(DesktopUrlOpenerTest, FindsAnExecutableOpenerOnTheSearchPathOnly) {
  EXPECT_FALSE(DesktopUrlOpener::Find((dir_ / "empty").string()));
  EXPECT_FALSE(DesktopUrlOpener::Find(""));
  WriteFakeOpener(false);
  EXPECT_FALSE(DesktopUrlOpener::Find((dir_ / "bin").string())) << "not executable";
  const fs::path program = WriteFakeOpener(true);
  // The "::" makes an empty entry in the middle. The search must get past it and past the
  // directory without an opener to reach "bin".
  const auto found = DesktopUrlOpener::Find((dir_ / "empty").string() + "::" + (dir_ / "bin").string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->program(), program);
}

TEST_F(DesktopUrlOpenerTest, OpensWebAddressesAsOneArgumentAndRefusesTheRest) {
  WriteFakeOpener(true);
  const auto opener = DesktopUrlOpener::Find((dir_ / "bin").string());
  ASSERT_TRUE(opener);
  struct Row {
    const char* url;
    bool opened;
  };
  // Only http and https addresses with something after the slashes are opened. A line break is
  // refused even in a web address, and "--help" must not reach the program as an option.
  const Row rows[] = {
      {"https://example.test/store/apps/details?id=com.tarn.sixths&x=$(id)", true},
      {"http://example.test/a b;c", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://example.test/\nsecond line", false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    // Removes the record of the row before; otherwise the poll below would succeed at once on old
    // text.
    fs::remove(dir_ / "bin" / "opened");
    const Result<void> opened = opener->Open(row.url);
    ASSERT_EQ(opened.Ok(), row.opened) << opened.ErrorMessage();
    if (!row.opened) continue;
    ASSERT_TRUE(test::PollUntil([] {}, [&] { return fs::exists(dir_ / "bin" / "opened"); }));
    // Taken literally: no shell saw it, so nothing in it was expanded or split.
    EXPECT_EQ(Read(dir_ / "bin" / "opened"), std::string(row.url) + "\n");
  }
}

}  // namespace
}  // namespace sixths
