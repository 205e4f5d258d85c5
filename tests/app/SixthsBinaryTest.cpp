/*
 * Runs the built sixths program as a child process and judges it from outside, by exit code, the
 * two output streams and what it leaves on disk. The fixture gives a test its own data directory
 * and passes it to the runs made through Run, so one run can read what an earlier run in the same
 * test stored. The exit codes checked here form a contract: 0 for success, 1 for a name or key
 * that was not found, 2 for bad arguments, bad settings, an unreadable store or a data directory
 * in use.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "SixthsProcess.h"
#include "platform/engine/DataDirectory.h"
#include "support/ScopedEnv.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class SixthsBinaryTest : public ::testing::Test {
 protected:
  // The option goes in front so that args can begin with a subcommand: {"prefs", "get", "k"} is
  // run as --data-dir <dir> prefs get k.
  ProcessOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data_.Path().string()});
    return RunSixths(args);
  }

  // Outlives the single processes of a test, which is what lets PrefsSetThenGet write in one run
  // and read in the next.
  TempDirectory data_;
  // Holds the settings and script files a test writes, apart from the program's own data.
  TempDirectory files_;
};

TEST_F(SixthsBinaryTest, HeadlessRunForOneSecondExitsCleanly) {
  const auto outcome = Run({"--headless", "--seconds", "1"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(data_.Path() / "prefs.db"));
}

TEST_F(SixthsBinaryTest, BrokenSettingsFileStopsWithItsPosition) {
  const auto file = files_.WriteFile("broken.json", "{\n  \"runtime\": {\n    \"framesPerSecond\": 60,\n  }\n}\n");
  const auto outcome = Run({"--headless", "--seconds", "1", "--config", file.string()});
  EXPECT_EQ(outcome.exitCode, 2);
  // rfind with start position 0 can match only at index 0, which makes this a "starts with" check.
  EXPECT_EQ(outcome.err.rfind("sixths: " + file.string() + ":4:3: ", 0), 0u) << outcome.err;
  // One newline in total means the error is a single line with nothing printed after it.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;

  const auto missing = Run({"--headless", "--config", (files_.Path() / "none.json").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
}

TEST_F(SixthsBinaryTest, UnknownSettingsKeyIsReported) {
  const auto file = files_.WriteFile("extra.json", R"({"runtime": {"framesPerSecond": 60, "speed": 2}})");
  // Unlike broken JSON, an unknown key does not stop the run: it is named by its dotted path and
  // the exit code stays 0.
  const auto outcome = Run({"--headless", "--seconds", "0.1", "--config", file.string()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.err.find(file.string() + ": unknown key 'runtime.speed'"), std::string::npos) << outcome.err;
}

// The linked game binary itself finds the kit's and the widgets' classes by name, including those in
// files that nothing else in the program references (the static linker would drop them).
TEST_F(SixthsBinaryTest, TheGameBinaryFindsClassesByName) {
  struct Row {
    const char* name;
    const char* fullName;
  };
  const Row rows[] = {
      {"AllInOneMainThreadDispatcher", "AllInOneMainThreadDispatcher"},
      {"MobileNativePopupsController", "MobileNativePopupsController"},
      {"FirebaseCrashlytics", "FirebaseCrashlytics"},
      {"GAIDGetter", "GAIDGetter"},
      {"ScrollRect", "ScrollRect"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Goes round the fixture's Run, so the lookup must work without being given a data directory.
    const auto outcome = RunSixths({"--find-class", row.name});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::string(row.fullName) + "\n");
  }
  const auto unknown = RunSixths({"--find-class", "NoSuchClass"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err, "sixths: no class is registered under the name 'NoSuchClass'\n");
}

TEST_F(SixthsBinaryTest, PrefsSetThenGet) {
  EXPECT_EQ(Run({"prefs", "set", "k", "5", "--int"}).exitCode, 0);
  const auto got = Run({"prefs", "get", "k"});
  EXPECT_EQ(got.exitCode, 0) << got.err;
  EXPECT_EQ(got.out, "5\n");

  struct Row {
    std::string key;
    std::string value;
    std::string kind;
    std::string shown;
  };
  // Without a kind flag: int if it reads as one, then float, else string.
  const Row rows[] = {
      {"i", "-12", "int", "-12"},           {"f", "0.50", "float", "0.5"},  {"e", "1e-5", "float", "1E-05"},
      {"s", "1,5", "string", "1,5"}, {"w", "two words", "string", "two words"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(Run({"prefs", "set", row.key, row.value}).exitCode, 0);
    EXPECT_EQ(Run({"prefs", "get", row.key}).out, row.shown + "\n");
  }
  const auto list = Run({"prefs", "list"});
  EXPECT_EQ(list.exitCode, 0);
  // Each entry is key, kind and value separated by tabs, so these lines also prove which kind was
  // chosen for the values set without a flag.
  EXPECT_NE(list.out.find("k\tint\t5\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("w\tstring\ttwo words\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("e\tfloat\t1E-05\n"), std::string::npos) << list.out;

  EXPECT_EQ(Run({"prefs", "delete", "k"}).exitCode, 0);
  const auto gone = Run({"prefs", "get", "k"});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(gone.err.find("'k'"), std::string::npos) << gone.err;
  // The key is already gone, so deleting it again counts as not found (1), while a value that does
  // not fit its flag, on the next line, is a usage error (2).
  EXPECT_EQ(Run({"prefs", "delete", "k"}).exitCode, 1);
  EXPECT_EQ(Run({"prefs", "set", "k", "five", "--int"}).exitCode, 2);

  // A whole number beyond 32 bits is refused rather than rounded into a float, unless asked for.
  for (const std::string big : {"3000000000", "99999999999", "-2147483649"}) {
    SCOPED_TRACE(big);
    const auto refused = Run({"prefs", "set", "big", big});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("outside the 32-bit range"), std::string::npos) << refused.err;
    // Exit code 1 shows that the refused set left no entry behind, not even a rounded one.
    EXPECT_EQ(Run({"prefs", "get", "big"}).exitCode, 1);
  }
  EXPECT_EQ(Run({"prefs", "set", "big", "3000000000", "--float"}).exitCode, 0);
  EXPECT_EQ(Run({"prefs", "get", "big"}).out, "3E+09\n");
}

TEST_F(SixthsBinaryTest, CorruptPrefsFileStopsWithItsName) {
  const auto file = data_.WriteFile("prefs.db", std::string(4096, '\x5a'));
  // Each way of reaching the store must fail alike: reading it, writing to it and starting a game
  // on it.
  std::vector<std::vector<std::string>> runs{{"prefs", "list"}, {"prefs", "set", "k", "1"}, {"--headless", "--seconds", "1"}};
  // In a window the file opens while the window does; the run still stops before the game starts.
  if (std::getenv("DISPLAY") != nullptr) runs.push_back({"--window", "270x585", "--seconds", "1"});
  for (const auto& args : runs) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const auto outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(file.string()), std::string::npos) << outcome.err;
  }
}

// While a game holds the data directory (here this test process), a second game is refused naming
// the holder; the prefs tool keeps working beside it.
TEST_F(SixthsBinaryTest, SecondGameOnTheSameDataDirectoryExitsTwo) {
  // Stored before the lock is taken, so that the reads made beside the lock have a known value to
  // find.
  ASSERT_EQ(Run({"prefs", "set", "current_level", "4"}).exitCode, 0);
  {
    // The lock belongs to this process, so the message must carry getpid(). The end of the block
    // destroys it, and the run after the block relies on the directory being free again.
    auto held = DataDirectoryLock::Acquire(data_.Path());
    ASSERT_TRUE(held) << held.ErrorMessage();
    const auto second = Run({"--headless", "--seconds", "0.1"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("the data directory " + data_.Path().string() + " is in use by another sixths (process " +
                              std::to_string(getpid()) + ")"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(Run({"prefs", "get", "current_level"}).out, "4\n");
    EXPECT_EQ(Run({"prefs", "set", "current_level", "5"}).exitCode, 0);
    EXPECT_EQ(Run({"prefs", "list"}).exitCode, 0);
    // Autoplay leaves the stored progress alone and so may run beside it.
    EXPECT_EQ(Run({"--autoplay", "1", "--seed", "1"}).exitCode, 0);
  }
  const auto afterwards = Run({"--headless", "--seconds", "0.1"});
  EXPECT_EQ(afterwards.exitCode, 0) << afterwards.err;
  // Still 5: the value written while the lock was held was kept, and the game run since then has
  // not overwritten it.
  EXPECT_EQ(Run({"prefs", "get", "current_level"}).out, "5\n");
}

TEST_F(SixthsBinaryTest, BadArgumentsExitTwo) {
  // An unknown option, a value that is not a number, and a subcommand without its action.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--nope"}, {"--seconds", "soon"}, {"prefs"}}) {
    SCOPED_TRACE(args.front());
    const auto outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("sixths: ", 0), 0u) << outcome.err;
  }
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(SixthsBinaryTest, AScriptClickOnNoSuchButtonNamesItOnce) {
  // The wait after the click keeps the script running a little longer, so a click that was retried
  // every frame would show up as a second message.
  const auto script = files_.WriteFile("click.txt", "wait 0.5\nclick NoSuchButton\nwait 0.1\nquit\n");
  const auto outcome = Run({"--headless", "--script", script.string()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("script: click NoSuchButton: no active object has this name\n"), std::string::npos)
      << outcome.err;
  // The second search starts one character past the first hit, so it finds only a repeat.
  const auto first = outcome.err.find("click NoSuchButton");
  EXPECT_EQ(outcome.err.find("click NoSuchButton", first + 1), std::string::npos) << outcome.err;
}

TEST_F(SixthsBinaryTest, ADisplayThatCannotBeReachedSuggestsXvfb) {
  // The child inherits this process's environment through fork and execv, so changing DISPLAY here
  // is enough to reach it.
  test::ScopedEnv display("DISPLAY");
  ::setenv("DISPLAY", ":9871", 1);
  const auto outcome = Run({"--seconds", "1"});
  EXPECT_NE(outcome.exitCode, 0);
  EXPECT_NE(outcome.err.find("cannot connect to the display :9871; run it under xvfb-run"), std::string::npos)
      << outcome.err;
}

}  // namespace
}  // namespace sixths
