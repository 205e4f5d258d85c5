/*
 * Parses the program's arguments in one pass over a static table of options. An option is split
 * from any "=value", found in OPTION_ROWS by its exact name and handed to that row's apply
 * function, which checks the text and writes one field of Options; other arguments are collected
 * as words. The words are read only after the loop, because a kind flag may stand before or after
 * the prefs command it belongs to. The first error ends the parse. HelpText prints the same table,
 * so the two can't disagree on which options exist.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/NumberText.h"

namespace sixths {

namespace {

using Apply = Result<void> (*)(Options& options, std::string_view value);

// Flags and options with a value share one Apply signature; a flag's function gets empty text.
// Apply is a plain function pointer, so the lambdas in the table can't capture anything.
struct OptionRow {
  std::string_view name;       // with the leading dashes
  std::string_view valueName;  // empty for a flag
  std::string_view help;
  Apply apply;
};

// Shared by the three kind flags. It creates options.prefs before any prefs command has been seen,
// just to hold the kind until Parse has read the words. Repeating the same flag passes; "--int
// --float" fails at the second flag.
Result<void> SetPrefsKind(Options& options, PrefKind kind) {
  if (!options.prefs) options.prefs.emplace();
  if (options.prefs->kind && *options.prefs->kind != kind) return Error{"give only one of --int, --float, --string"};
  options.prefs->kind = kind;
  return {};
}

// Whole numbers separated by `separator`, each from 0 to max; nullopt unless there are exactly `count`.
std::optional<std::vector<int>> ParseNumberList(std::string_view text, char separator, std::size_t count, int max) {
  std::vector<int> numbers;
  std::size_t pos = 0;
  for (;;) {
    // For "540x1170" with 'x' the first pass has end 3 and part "540". The second starts at 4 and
    // finds no separator, so min turns npos into the size 8, which gives "1170" and ends the loop.
    const std::size_t end = std::min(text.find(separator, pos), text.size());
    const std::string_view part = text.substr(pos, end - pos);
    int value = 0;
    const auto parsed = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it can't use and still reports success, so
    // parsed.ptr must have reached the end: "12a" is refused here. It accepts a minus sign, hence
    // the test below 0, and sets ec when the number doesn't fit an int. The empty part covers
    // "540x", where the last pass starts at the end of the text.
    if (part.empty() || parsed.ec != std::errc{} || parsed.ptr != part.data() + part.size() || value < 0 || value > max) {
      return std::nullopt;
    }
    numbers.push_back(value);
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

// The table of options, in the order --help lists them.
const OptionRow OPTION_ROWS[] = {
    {"--help", "", "print this help and exit",
     [](Options& o, std::string_view) -> Result<void> {
       o.help = true;
       return {};
     }},
    {"--headless", "", "run without a window, on a manual clock stepped as fast as possible",
     [](Options& o, std::string_view) -> Result<void> {
       o.headless = true;
       return {};
     }},
    {"--trace-startup", "", "print the time of each start-up step, to the first frame on screen, to stderr",
     [](Options& o, std::string_view) -> Result<void> {
       o.traceStartup = true;
       return {};
     }},
    {"--seconds", "S", "stop after S seconds of game-clock time (not slowed by the time scale)",
     [](Options& o, std::string_view v) -> Result<void> {
       const auto seconds = NumberText::TryParseDouble(v);
       // NaN fails every ordering comparison, so the test for less than 0 alone would let it pass;
       // isfinite stops it, and infinity too.
       if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
         return Error{fmt::format("--seconds needs a number of seconds, 0 or more (got '{}')", v)};
       }
       o.seconds = *seconds;
       return {};
     }},
    {"--seed", "N", "seed the game's random numbers with N (0 to 4294967295) for a repeatable run",
     [](Options& o, std::string_view v) -> Result<void> {
       std::uint32_t seed = 0;
       const auto parsed = std::from_chars(v.data(), v.data() + v.size(), seed);
       // For an unsigned type from_chars takes no minus sign, so "-1" fails, and 4294967296 fails
       // as out of range instead of wrapping to 0.
       if (v.empty() || parsed.ec != std::errc{} || parsed.ptr != v.data() + v.size()) {
         return Error{fmt::format("--seed needs a whole number from 0 to 4294967295 (got '{}')", v)};
       }
       o.seed = seed;
       return {};
     }},
    {"--data-dir", "D",
     "keep preferences and other data in D (default $XDG_DATA_HOME/sixths, else ~/.local/share/sixths)",
     [](Options& o, std::string_view v) -> Result<void> {
       if (v.empty()) return Error{"--data-dir needs a directory"};
       o.dataDir = std::filesystem::path(v);
       return {};
     }},
    {"--config", "FILE", "read settings from FILE instead of config/settings.json",
     [](Options& o, std::string_view v) -> Result<void> {
       if (v.empty()) return Error{"--config needs a file"};
       o.configFile = std::filesystem::path(v);
       return {};
     }},
    {"--script", "FILE", "feed the timed input of FILE (wait S, tap-slot I, click NAME, key K, ...)",
     [](Options& o, std::string_view v) -> Result<void> {
       if (v.empty()) return Error{"--script needs a file"};
       o.script = std::filesystem::path(v);
       return {};
     }},
    {"--autoplay", "G", "play G whole games at full speed and print one line per game (with --headless)",
     [](Options& o, std::string_view v) -> Result<void> {
       int games = 0;
       const auto parsed = std::from_chars(v.data(), v.data() + v.size(), games);
       if (v.empty() || parsed.ec != std::errc{} || parsed.ptr != v.data() + v.size() || games < 1) {
         return Error{fmt::format("--autoplay needs a number of games, 1 or more (got '{}')", v)};
       }
       o.autoplay = games;
       return {};
     }},
    {"--window", "WxH", "open the window W by H screen points (default: a portrait window fitted to the screen)",
     [](Options& o, std::string_view v) -> Result<void> {
       constexpr int MAX_SIDE = 16384;
       const auto numbers = ParseNumberList(v, 'x', 2, MAX_SIDE);
       // ParseNumberList lets 0 through because insets need it, but a window side can't be 0:
       // "0x600" gives 0 and 600 and is refused here.
       if (!numbers || (*numbers)[0] == 0 || (*numbers)[1] == 0) {
         return Error{fmt::format("--window needs a size such as 540x1170 (got '{}')", v)};
       }
       o.window = PixelSize{(*numbers)[0], (*numbers)[1]};
       return {};
     }},
    {"--safe-area", "T,B,L,R", "simulate a phone's safe area: pixels covered at the top, bottom, left and right",
     [](Options& o, std::string_view v) -> Result<void> {
       constexpr int MAX_INSET = 16384;
       const auto numbers = ParseNumberList(v, ',', 4, MAX_INSET);
       if (!numbers) {
         return Error{fmt::format("--safe-area needs four pixel counts top,bottom,left,right such as 90,60,0,0 (got '{}')", v)};
       }
       o.safeArea = SafeAreaInsets{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
       return {};
     }},
    {"--find-class", "NAME", "print the full name of the class that a look-up by NAME finds, and exit (1: none)",
     [](Options& o, std::string_view v) -> Result<void> {
       if (v.empty()) return Error{"--find-class needs a class name"};
       o.findClass = std::string(v);
       return {};
     }},
    {"--int", "", "prefs set: store the value as an integer",
     [](Options& o, std::string_view) { return SetPrefsKind(o, PrefKind::Int); }},
    {"--float", "", "prefs set: store the value as a float",
     [](Options& o, std::string_view) { return SetPrefsKind(o, PrefKind::Float); }},
    {"--string", "", "prefs set: store the value as text",
     [](Options& o, std::string_view) { return SetPrefsKind(o, PrefKind::String); }},
};

// Compares whole names, so a shortened option such as "--head" isn't found. The pointer leads into
// the static table and needs no owner; null means there is no such option.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : OPTION_ROWS) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// "-5" and "-.5" are values, not options.
bool LooksLikeOption(std::string_view arg) {
  // A lone "-" and an empty argument count as words. "--" does count as an option here, which is
  // how it gets as far as its own test in Parse.
  if (arg.size() < 2 || arg.front() != '-') return false;
  const char next = arg[1];
  return !(next == '.' || (next >= '0' && next <= '9'));
}

// Reads the words after "prefs". wanted counts the verb itself, so "set KEY VALUE" wants 3. Too
// many words fail as well as too few, so a value with spaces must arrive as one argument.
Result<PrefsCommand> PrefsFromWords(const std::vector<std::string>& words, std::optional<PrefKind> kind) {
  const auto usage = [](std::string_view why) {
    return Error{fmt::format("{}; usage: sixths prefs list | get KEY | set KEY VALUE [--int|--float|--string] "
                             "| delete KEY",
                             why)};
  };
  if (words.empty()) return usage("prefs needs a command");
  PrefsCommand command;
  const std::string& verb = words[0];
  std::size_t wanted = 0;
  if (verb == "list") {
    command.action = PrefsCommand::Action::List;
    wanted = 1;
  } else if (verb == "get") {
    command.action = PrefsCommand::Action::Get;
    wanted = 2;
  } else if (verb == "set") {
    command.action = PrefsCommand::Action::Set;
    wanted = 3;
  } else if (verb == "delete") {
    command.action = PrefsCommand::Action::Delete;
    wanted = 2;
  } else {
    return usage(fmt::format("unknown prefs command '{}'", verb));
  }
  if (words.size() != wanted) return usage(fmt::format("wrong number of arguments for prefs {}", verb));
  if (wanted >= 2) command.key = words[1];
  if (wanted >= 3) command.value = words[2];
  // kind is empty unless a flag gave it, and only set can carry one: "prefs get KEY --int" is an
  // error.
  if (kind && command.action != PrefsCommand::Action::Set) return usage("--int, --float and --string go with prefs set");
  command.kind = kind;
  return command;
}

}  // namespace

Result<Options> CommandLine::Parse(std::span<const std::string_view> args) {
  Options options;
  std::vector<std::string> words;
  bool optionsEnded = false;
  // The simulator reads its own arguments; the game's options mean nothing to it.
  if (!args.empty() && args[0] == "simulate") {
    options.simulate.emplace(args.begin() + 1, args.end());
    return options;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // optionsEnded is part of this test so that after "--" a text such as "--int", or a second
    // "--", is an ordinary word.
    if (optionsEnded || !LooksLikeOption(arg)) {
      words.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only the first '=' splits, so "--config=a=b" gives the value "a=b". inlineValue is an
    // optional because "--config=" does have a value, an empty one, which the row then refuses,
    // while without '=' the value comes from the next argument.
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const OptionRow* row = FindOption(name);
    if (!row) return Error{fmt::format("unknown option '{}' (see sixths --help)", name)};
    std::string_view value;
    if (!row->valueName.empty()) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it looks like and steps over it, so "--seconds -5"
        // hands "-5" to the row, which refuses it as negative.
        value = args[++i];
      } else {
        return Error{fmt::format("{} needs a value {}", row->name, row->valueName)};
      }
    } else if (inlineValue) {
      return Error{fmt::format("{} takes no value", row->name)};
    }
    // Options take effect in the order given, so a second "--seed" replaces the first.
    if (auto applied = row->apply(options, value); !applied) return Error{applied.ErrorMessage()};
  }

  // Read out now because options.prefs is replaced as a whole below; PrefsFromWords puts the kind
  // into the new command.
  const std::optional<PrefKind> kind = options.prefs ? options.prefs->kind : std::nullopt;
  if (words.empty()) {
    if (kind) return Error{"--int, --float and --string go with prefs set"};
    options.prefs.reset();
    return options;
  }
  // Reached by "--headless simulate", for example: the test at the top looks at the first argument
  // only.
  if (words[0] == "simulate") return Error{"simulate comes first: sixths simulate --players N ..."};
  if (words[0] != "prefs") return Error{fmt::format("unknown command '{}' (see sixths --help)", words[0])};
  words.erase(words.begin());
  auto command = PrefsFromWords(words, kind);
  if (!command) return Error{command.ErrorMessage()};
  options.prefs = std::move(command).Value();
  return options;
}

Result<Options> CommandLine::Parse(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(std::span<const std::string_view>(args));
}

std::string CommandLine::HelpText() {
  std::string text =
      "Usage: sixths [OPTIONS]                      play the game\n"
      "       sixths [OPTIONS] prefs list           print every preference: key, kind, value\n"
      "       sixths [OPTIONS] prefs get KEY        print one value (exit 1 when absent)\n"
      "       sixths [OPTIONS] prefs set KEY VALUE [--int|--float|--string]\n"
      "                                             store a value; without a kind flag an integer\n"
      "                                             text is an int, a number a float, else a string\n"
      "       sixths [OPTIONS] prefs delete KEY     remove a value (exit 1 when absent)\n"
      "       sixths simulate --players N [--days D] [--seed S] [--variants FILE] [--jobs J]\n"
      "                       [--out DIR] [--resume DIR]\n"
      "                                             play N simulated players through the game and\n"
      "                                             kit headless and write a report (sixths simulate\n"
      "                                             --help for more)\n"
      "\nOptions:\n";
  for (const OptionRow& row : OPTION_ROWS) {
    // 18 is a minimum width: "--seed N" is padded to it, while "--safe-area T,B,L,R" has 19
    // characters and isn't cut, so its text starts one column later.
    const std::string left = row.valueName.empty() ? std::string(row.name) : fmt::format("{} {}", row.name, row.valueName);
    text += fmt::format("  {:<18} {}\n", left, row.help);
  }
  text += "\nExit status: 0 success, 1 preference not found, 2 bad arguments, settings or preferences file.\n";
  return text;
}

}  // namespace sixths
