/*
 * Runs real programs through CMDHelper and checks the log lines, the callback, the working
 * directory and the returned result. The fixture points the data directory at a temporary folder
 * and adds a memory sink to Debug, so a test can compare what was logged with what the program
 * wrote to disk. A call waits for the program if it is asked to or is given a callback; otherwise
 * it returns at once and ProcessReaper tells when the child has ended. The last test stands apart
 * from the fixture and covers TarnDebug's switched-off logging.
 */
#include "kit/TarnKit/CMDHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kit/TarnKit/TarnDebug.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/process/ProcessReaper.h"

namespace sixths::TarnKit {
namespace {

namespace fs = std::filesystem;

constexpr bool SILENT = true;
constexpr bool WAIT = true;
constexpr bool NO_WAIT = false;

class CMDHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test runs apart. Only the path is chosen here; the folder
    // itself is not created.
    dir_ = fs::temp_directory_path() / ("sixths-cmd-" + std::to_string(::getpid())) / "data";
    DataDirectory::Set(dir_);
    Debug::AddSink(log_);
  }
  void TearDown() override {
    Debug::RemoveSink(log_);
    DataDirectory::Reset();
    // Removes the parent, because "data" sits one level below the folder that belongs to this
    // process.
    fs::remove_all(dir_.parent_path());
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(CMDHelperTest, WaitsWhenAskedOrGivenACallback) {
  struct Row {
    std::string name;
    std::string exePath;
    std::vector<std::string> param;
    bool withCallback;
    bool isWait;
    std::string file;  // written by the program in its working directory
    std::string content;
  };
  // The second row shows that a non-zero exit code still counts as Ok and still runs the callback.
  // The last row writes 1048576 bytes, more than a pipe holds by default, so a child writing to an
  // unread pipe would block and the waiting call would never return.
  const std::vector<Row> rows = {
      {"true, wait", "/bin/true", {}, false, WAIT, "", ""},
      {"exit 3, callback", "/bin/sh", {"-c", "exit 3"}, true, NO_WAIT, "", ""},
      {"writes a file, both", "/bin/sh", {"-c", "printf made > made.txt"}, true, WAIT, "made.txt", "made"},
      // Output is discarded, never left in a pipe that nobody reads.
      {"a megabyte of output", "/bin/sh", {"-c", "head -c 1048576 /dev/zero; printf end > end.txt"}, false, WAIT, "end.txt",
       "end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_->Clear();
    int calls = 0;
    std::vector<std::string> linesAtCallback;
    std::function<void()> callback;
    // Takes a copy of the log at the moment of the call, which is how the order of callback and
    // done line can be checked afterwards.
    if (row.withCallback) callback = [&] { ++calls, linesAtCallback = log_->Lines(); };
    ASSERT_TRUE(CMDHelper::RunCommand(row.exePath, row.param, callback, SILENT, row.isWait).Ok());

    std::string executed = "Execute " + row.exePath;
    for (const auto& p : row.param) executed += " " + p;
    // The separator after the path is logged even with no parameters, so the first row expects
    // "Execute /bin/true " with a trailing space.
    if (row.param.empty()) executed += " ";
    const std::vector<std::string> expected = {executed, "Running command done!"};
    EXPECT_EQ(log_->Lines(), expected);
    EXPECT_EQ(calls, row.withCallback ? 1 : 0);
    if (row.withCallback) {
      EXPECT_EQ(linesAtCallback, expected) << "callback after the done line";
    }
    if (!row.file.empty()) {
      EXPECT_EQ(Read(dir_ / row.file), row.content) << "working directory is the data directory";
    }
  }
}

TEST_F(CMDHelperTest, WithoutWaitReturnsAtOnceAndNeverLogsDone) {
  // create_directories returns true only if it made a folder, and the pipe needs one before any
  // command has run.
  ASSERT_TRUE(fs::create_directories(dir_));
  // The program blocks on the gate until the test opens it, so a call that waited would never return.
  ASSERT_EQ(::mkfifo((dir_ / "gate").c_str(), 0600), 0);
  ASSERT_TRUE(CMDHelper::RunCMD("read line < gate; printf \"$line\" > after.txt", nullptr, SILENT, NO_WAIT).Ok());
  EXPECT_EQ(log_->Lines(),
            std::vector<std::string>{"Execute /bin/sh -c read line < gate; printf \"$line\" > after.txt"});

  // Opening the pipe for writing lets the shell's read go on; the temporary stream flushes and
  // closes at the end of this statement.
  std::ofstream(dir_ / "gate") << "released\n";
  // The file can be read only after the child has ended, and nothing else here waits for it.
  ASSERT_TRUE(ProcessReaper::Instance().WaitUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(Read(dir_ / "after.txt"), "released");
  EXPECT_FALSE(log_->Contains("Running command done!"));
}

// The && and >> work only if a shell interprets the text.
TEST_F(CMDHelperTest, RunCMDHandsItsTextToTheShell) {
  bool called = false;
  ASSERT_TRUE(CMDHelper::RunCMD("echo one > a.txt && echo two >> a.txt", [&] { called = true; }, SILENT, WAIT).Ok());
  EXPECT_TRUE(called);
  EXPECT_EQ(Read(dir_ / "a.txt"), "one\ntwo\n");
}

TEST_F(CMDHelperTest, AProgramThatCannotStartIsAnErrorAndNoCallback) {
  bool called = false;
  const auto result = CMDHelper::RunCommand("/no/such/program", {"x"}, [&] { called = true; }, SILENT, WAIT);
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.ErrorMessage().find("/no/such/program"), std::string::npos);
  EXPECT_FALSE(called);
  EXPECT_FALSE(log_->Contains("Running command done!"));
  // Guards the index below. The Execute line is logged even though the program never starts.
  ASSERT_GE(log_->Lines().size(), 1u);
  EXPECT_EQ(log_->Lines()[0], "Execute /no/such/program x");
}

TEST(TarnDebugTest, WritesNothingWithItsSwitchOff) {
  // Turning the switch on stops this file from compiling, so the expectations below cannot go
  // stale unnoticed.
  static_assert(!TarnDebug::isLog);
  EXPECT_EQ(TarnDebug::PREFIX, "### [DEBUG]: ");
  auto log = std::make_shared<MemoryLogSink>();
  Debug::AddSink(log);
  TarnDebug::Log("a");
  TarnDebug::LogWarning("b");
  TarnDebug::LogError("c");
  Debug::RemoveSink(log);
  EXPECT_TRUE(log->Lines().empty());
}

}  // namespace
}  // namespace sixths::TarnKit
