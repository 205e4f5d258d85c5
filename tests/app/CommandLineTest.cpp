/*
 * Checks how command-line words become options, a preferences command, a simulate argument list or
 * an error message. Each test passes its words through one helper to CommandLine::Parse and looks
 * at the Result, testing for success before it reads the value or the message. Accepted and
 * rejected preference commands are held in tables whose loops trace the joined words, so a failure
 * shows which command line caused it.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/CommandLine.h"

namespace sixths {
namespace {

// The vector lets callers write a braced list, from which the span is then made. A temporary list
// is gone once the calling statement ends, but the views in it point at string literals, which
// outlive the test.
Result<Options> ParseWords(const std::vector<std::string_view>& words) {
  return CommandLine::Parse(std::span<const std::string_view>(words));
}

TEST(CommandLineTest, GameOptions) {
  // Covers both ways to give a value: as the next word (--seconds 1.5) and joined by an equals
  // sign (--seed=42).
  auto parsed = ParseWords({"--headless", "--seconds", "1.5", "--seed=42", "--data-dir", "d", "--config", "c.json"});
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  const Options& options = parsed.Value();
  EXPECT_TRUE(options.headless);
  // An exact comparison works because 1.5 has an exact binary representation.
  EXPECT_EQ(options.seconds, 1.5);
  EXPECT_EQ(options.seed, 42u);
  EXPECT_EQ(options.dataDir, std::filesystem::path("d"));
  EXPECT_EQ(options.configFile, std::filesystem::path("c.json"));
  EXPECT_FALSE(options.prefs);
  EXPECT_FALSE(options.help);

  // No words at all is valid input and leaves the options unset, so plain also serves below as the
  // case without a window or safe area.
  auto plain = ParseWords({});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain.Value().headless);
  EXPECT_FALSE(plain.Value().seconds);
  EXPECT_TRUE(ParseWords({"--help"}).Value().help);
  // 4294967295 is 2^32 - 1, the largest seed accepted; the error table has 4294967296, one more,
  // which is refused.
  EXPECT_EQ(ParseWords({"--seed", "4294967295"}).Value().seed, 4294967295u);

  auto window = ParseWords({"--window", "540x1170", "--safe-area", "90,60,0,12"});
  ASSERT_TRUE(window) << window.ErrorMessage();
  EXPECT_EQ(window.Value().window, (PixelSize{540, 1170}));
  EXPECT_EQ(window.Value().safeArea, (SafeAreaInsets{90, 60, 0, 12}));
  EXPECT_FALSE(plain.Value().window);
  EXPECT_FALSE(plain.Value().safeArea);
}

TEST(CommandLineTest, PrefsCommands) {
  struct Row {
    std::vector<std::string_view> args;
    PrefsCommand::Action action;
    std::string key;
    std::string value;
    // Empty when the command line names no type, as opposed to naming the string type.
    std::optional<PrefKind> kind;
  };
  // Options may stand before, between or after the command's words. In the --float row, -5 is
  // still read as the value despite its dash, and after a bare -- even --not-an-option is a plain
  // value.
  const Row rows[] = {
      {{"prefs", "list"}, PrefsCommand::Action::List, "", "", std::nullopt},
      {{"prefs", "get", "k"}, PrefsCommand::Action::Get, "k", "", std::nullopt},
      {{"prefs", "set", "k", "5", "--int"}, PrefsCommand::Action::Set, "k", "5", PrefKind::Int},
      {{"--data-dir", "d", "prefs", "set", "--float", "k", "-5"}, PrefsCommand::Action::Set, "k", "-5", PrefKind::Float},
      {{"prefs", "set", "k", "--", "--not-an-option"}, PrefsCommand::Action::Set, "k", "--not-an-option", std::nullopt},
      {{"prefs", "delete", "k", "--data-dir", "d"}, PrefsCommand::Action::Delete, "k", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    auto parsed = ParseWords(row.args);
    ASSERT_TRUE(parsed) << parsed.ErrorMessage();
    // Must stop the test here, since the next line dereferences prefs.
    ASSERT_TRUE(parsed.Value().prefs);
    const PrefsCommand& command = *parsed.Value().prefs;
    EXPECT_EQ(command.action, row.action);
    EXPECT_EQ(command.key, row.key);
    EXPECT_EQ(command.value, row.value);
    EXPECT_EQ(command.kind, row.kind);
  }
}

TEST(CommandLineTest, BadArgumentsSayWhatIsWrong) {
  struct Row {
    std::vector<std::string_view> args;
    // A part of the expected message, not the whole: rows that share an option's wording give just
    // the quoted input, such as (got '1,5').
    std::string_view message;
  };
  const Row rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--seconds"}, "--seconds needs a value S"},
      {{"--seconds", "-1"}, "--seconds needs a number of seconds, 0 or more (got '-1')"},
      {{"--seconds", "1,5"}, "(got '1,5')"},
      {{"--seconds", "Infinity"}, "(got 'Infinity')"},
      {{"--seed", "-3"}, "--seed needs a whole number"},
      {{"--seed", "4294967296"}, "--seed needs a whole number"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--data-dir="}, "--data-dir needs a directory"},
      {{"play"}, "unknown command 'play'"},
      {{"prefs"}, "prefs needs a command"},
      {{"prefs", "get"}, "wrong number of arguments for prefs get"},
      {{"prefs", "set", "k"}, "wrong number of arguments for prefs set"},
      {{"prefs", "list", "extra"}, "wrong number of arguments for prefs list"},
      {{"prefs", "rename", "a", "b"}, "unknown prefs command 'rename'"},
      {{"prefs", "get", "k", "--int"}, "--int, --float and --string go with prefs set"},
      {{"--int"}, "--int, --float and --string go with prefs set"},
      {{"--window", "540"}, "--window needs a size such as 540x1170 (got '540')"},
      {{"--window", "0x100"}, "(got '0x100')"},
      {{"--window", "540x1170x2"}, "(got '540x1170x2')"},
      {{"--window", "-5x100"}, "(got '-5x100')"},
      {{"--safe-area", "1,2,3"}, "--safe-area needs four pixel counts"},
      {{"--safe-area", "1,2,3,x"}, "(got '1,2,3,x')"},
      {{"--safe-area", "1,2,,4"}, "(got '1,2,,4')"},
      {{"prefs", "set", "k", "1", "--int", "--float"}, "give only one of --int, --float, --string"},
      {{"--headless", "simulate"}, "simulate comes first"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    auto parsed = ParseWords(row.args);
    // Stops at the first row that parses, because the message is read only from a failed result.
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.ErrorMessage().find(row.message), std::string::npos) << parsed.ErrorMessage();
  }
}

// Words after simulate are kept in order, even ones that mean something elsewhere: --help leaves
// help false, --bogus is no error and prefs starts no command. The word must come first, as the
// last row of the error table shows.
TEST(CommandLineTest, SimulateHandsEveryLaterArgumentOnUnread) {
  auto parsed = ParseWords({"simulate", "--players", "3", "--help", "--bogus", "prefs"});
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  ASSERT_TRUE(parsed.Value().simulate);
  EXPECT_EQ(*parsed.Value().simulate, (std::vector<std::string>{"--players", "3", "--help", "--bogus", "prefs"}));
  EXPECT_FALSE(parsed.Value().help);
  EXPECT_FALSE(ParseWords({"--headless"}).Value().simulate);
}

TEST(CommandLineTest, HelpListsEveryOption) {
  const std::string help = CommandLine::HelpText();
  // Options that take a value are searched with their placeholder, so dropping the S from
  // --seconds S fails too.
  for (std::string_view option :
       {"--help", "--headless", "--seconds S", "--seed N", "--data-dir D", "--config FILE", "prefs list", "sixths simulate"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace sixths
