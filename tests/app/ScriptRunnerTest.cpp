/*
 * Drives a script runner with hand-picked times instead of a clock, and checks when commands run,
 * how a stop cuts a script short and how bad lines are refused. Each command is registered with a
 * parser that Load calls, which yields either an error or an action; Update later runs the actions
 * that are due. The recording list shows what really ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunner.h"

namespace sixths {
namespace {

// A runner with two test commands that record what ran and when.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.Register("say", [this](const ScriptRunner::Arguments& args) {
      // Refusing here makes the load fail, before any action can run.
      if (args.rest.empty()) return ScriptRunner::Parsed::Error("say needs a text");
      return ScriptRunner::Parsed::Run([this, text = args.rest] { ran.push_back(text); });
    });
    runner.Register("stop", [this](const ScriptRunner::Arguments&) {
      return ScriptRunner::Parsed::Run([this] {
        // Stop is called from inside an action, while Update is still working through the script.
        ran.push_back("stop");
        runner.Stop();
      });
    });
  }

  ScriptRunner runner;
  std::vector<std::string> ran;
};

TEST_F(ScriptRunnerTest, RunsEachCommandWhenItsWaitsHaveElapsed) {
  // Comments and blank lines take no time. Waits add up: a is due at 0, "b c" and d at 0.5, e at
  // 1.5.
  ASSERT_FALSE(runner.Load("say a\n# comment\n\nwait 0.5\nsay b c\n  say d  \nwait 1\nsay e"));
  EXPECT_DOUBLE_EQ(runner.Duration(), 1.5);
  runner.Update(0.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
  // Update takes the time since the start, not a step: 0.49 followed by 0.5 releases the commands
  // due at 0.5, and a is not run again.
  runner.Update(0.49);
  EXPECT_EQ(ran.size(), 1u);
  runner.Update(0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b c", "d"}));
  EXPECT_FALSE(runner.Finished());
  runner.Update(10.0);
  EXPECT_EQ(ran.back(), "e");
  EXPECT_TRUE(runner.Finished());
}

TEST_F(ScriptRunnerTest, StopDropsTheRest) {
  ASSERT_FALSE(runner.Load("say a\nstop\nsay b\nwait 1\nsay c"));
  runner.Update(5.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "stop"}));
  EXPECT_TRUE(runner.Finished());
}

TEST_F(ScriptRunnerTest, MalformedLineIsNamedAndNothingRuns) {
  struct Row {
    const char* script;
    int line;
    const char* text;
  };
  const Row rows[] = {
      {"say a\nsya b", 2, "sya b"},
      {"say a\nwait\n", 2, "wait"},
      {"wait -1", 1, "wait -1"},
      {"wait 1 2", 1, "wait 1 2"},
      {"wait 1s", 1, "wait 1s"},
      {"wait nan", 1, "wait nan"},
      {"# fine\n\nsay\n", 3, "say"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    ran.clear();
    const auto error = runner.Load(row.script);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, row.line);
    EXPECT_EQ(error->text, row.text);
    EXPECT_FALSE(error->message.empty());
    // The valid first line of a refused script must not run either.
    runner.Update(100.0);
    EXPECT_TRUE(ran.empty());
  }
  const auto error = runner.Load("say a\nsya b");
  EXPECT_EQ(ScriptRunner::Describe("s.txt", *error), "s.txt:2: unknown command \"sya\" (\"sya b\")");
}

TEST(ScriptRunnerParseTest, ArgumentParsers) {
  EXPECT_EQ(ScriptRunner::ParseSwitch("on"), true);
  EXPECT_EQ(ScriptRunner::ParseSwitch("off"), false);
  EXPECT_FALSE(ScriptRunner::ParseSwitch("ON"));
  // Both ends of the range are allowed.
  EXPECT_EQ(ScriptRunner::ParseInt("5", 0, 5), 5);
  EXPECT_FALSE(ScriptRunner::ParseInt("6", 0, 5));
  EXPECT_FALSE(ScriptRunner::ParseInt("-1", 0, 5));
  EXPECT_FALSE(ScriptRunner::ParseInt("1x", 0, 5));
  EXPECT_EQ(ScriptRunner::ParseSeconds("0.25"), 0.25);
  EXPECT_FALSE(ScriptRunner::ParseSeconds("inf"));
}

}  // namespace
}  // namespace sixths
