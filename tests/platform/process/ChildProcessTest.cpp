/*
 * Starts real programs and checks their exit results, their arguments, failures to start and the
 * reaping of detached children. Each test works in a temporary directory that is also the
 * children's working directory, so the relative files they write can be read back from there. A
 * started process is either waited for through Wait or handed over with Detach, after which the
 * ProcessReaper collects it on its own thread.
 */
#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "platform/process/ProcessReaper.h"

namespace sixths {
namespace {

namespace fs = std::filesystem;

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("sixths-child-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed comparison.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(ChildProcessTest, ReportsExitCodesAndSignals) {
  struct Row {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    int expected;
  };
  // A child ended by a signal reports 128 plus the signal number, as shells do: SIGTERM is 15, so
  // the last row expects 143. The bare name "false" has to be found through PATH.
  const std::vector<Row> rows = {
      {"true", "/bin/true", {}, 0},
      {"false via PATH", "false", {}, 1},
      {"exit 3", "/bin/sh", {"-c", "exit 3"}, 3},
      {"killed", "/bin/sh", {"-c", "kill -TERM $$"}, 128 + SIGTERM},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto process = ChildProcess::Start(row.program, row.arguments, dir_, ChildProcess::Output::Discard);
    ASSERT_TRUE(process.Ok()) << process.ErrorMessage();
    auto exit = process.Value().Wait();
    ASSERT_TRUE(exit.Ok()) << exit.ErrorMessage();
    EXPECT_EQ(exit.Value(), row.expected);
  }
}

TEST_F(ChildProcessTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  // Quotes, spaces and shell syntax are plain text for a program started directly.
  const std::string tricky = "a b; echo 'x' $(id) > y";
  // The shell takes the argument after the script as $0, so "sh" fills that place and the tricky
  // text becomes $1. The quoted "$1" and printf %s write it without a newline or further
  // expansion.
  auto process = ChildProcess::Start("/bin/sh", {"-c", "printf %s \"$1\" > out.txt", "sh", tricky}, dir_,
                                     ChildProcess::Output::Discard);
  ASSERT_TRUE(process.Ok());
  ASSERT_EQ(process.Value().Wait().Value(), 0);
  EXPECT_EQ(Read(dir_ / "out.txt"), tricky);
  EXPECT_FALSE(fs::exists(dir_ / "y"));
}

// A program that cannot be run must fail in Start itself, with the path and the system's reason in
// the message, not later as an exit code from Wait.
TEST_F(ChildProcessTest, ProgramsThatCannotStartAreErrors) {
  auto missing = ChildProcess::Start("/no/such/program", {}, dir_, ChildProcess::Output::Discard);
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.ErrorMessage().find("/no/such/program"), std::string::npos);
  EXPECT_NE(missing.ErrorMessage().find("No such file"), std::string::npos) << missing.ErrorMessage();

  auto badDirectory = ChildProcess::Start("/bin/true", {}, dir_ / "absent", ChildProcess::Output::Discard);
  EXPECT_FALSE(badDirectory.Ok());

  auto notExecutable = ChildProcess::Start((dir_ / "plain.txt").string(), {}, dir_, ChildProcess::Output::Discard);
  std::ofstream(dir_ / "plain.txt") << "text";
  auto plain = ChildProcess::Start((dir_ / "plain.txt").string(), {}, dir_, ChildProcess::Output::Discard);
  EXPECT_FALSE(notExecutable.Ok());
  EXPECT_FALSE(plain.Ok());
}

// The reaper is a background thread, so this case also runs under the thread sanitizer.
class ProcessReaperThreadTest : public ChildProcessTest {};

TEST_F(ProcessReaperThreadTest, DetachedChildrenAreReapedNotLeftAsZombies) {
  auto process = ChildProcess::Start("/bin/sh", {"-c", "echo $$ > pid.txt"}, dir_, ChildProcess::Output::Discard);
  ASSERT_TRUE(process.Ok());
  const pid_t pid = process.Value().Pid();
  process.Value().Detach();
  // Once the reaper is idle the shell has exited, so pid.txt is complete. Reading it earlier could
  // find it missing or empty.
  ASSERT_TRUE(ProcessReaper::Instance().WaitUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(std::stoi(Read(dir_ / "pid.txt")), pid);
  // Reaped: the process id no longer names a child of ours, not even a zombie.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

}  // namespace
}  // namespace sixths
