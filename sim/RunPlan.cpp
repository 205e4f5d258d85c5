/*
 * Takes a run's settings from the command line to a stored plan and back. ParseSimOptions looks
 * each argument up in one table, which also prints the help, and leaves options that were not
 * given empty; this lets PlanFromOptions fill in defaults and lets a resume detect options it must
 * refuse. The plan holds the resolved values, with a full player model for every variant. SavePlan
 * writes it to the run's directory, and LoadPlan reads it back so that a resumed run needs none of
 * the first command's options.
 */
#include "sim/RunPlan.h"

#include <charconv>
#include <fstream>

#include <fmt/format.h>

#include "app/Settings.h"
#include "sim/TextFile.h"

namespace sixths::sim {

namespace {

// Accepts the text only as a whole. from_chars stops at the first character that does not fit, so
// the end pointer must be the end of the text: "7d" yields 7 but is refused, as are "+7" and " 7".
// A number too large for T is reported through ec.
template <class T>
std::optional<T> WholeNumber(std::string_view text, T min, T max) {
  T value{};
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// An empty valueName marks a flag that takes no value. As apply is a plain function pointer, the
// lambdas in the table cannot capture anything.
struct OptionRow {
  std::string_view name;
  std::string_view valueName;
  std::string_view help;
  Result<void> (*apply)(SimOptions& options, std::string_view value);
};

// An empty value can arrive through the form "--out=", so it is refused here before it becomes an
// empty path.
Result<void> PathValue(std::optional<std::filesystem::path>& field, std::string_view name, std::string_view value,
                       std::string_view what) {
  if (value.empty()) return Error{fmt::format("{} needs {}", name, what)};
  field = std::filesystem::path(value);
  return {};
}

// The rows appear in the help in this order. An option given twice keeps its last value. Limits
// and defaults in the help texts are typed out, so they must be changed together with the MAX_
// constants and the defaults in PlanFromOptions.
const OptionRow OPTION_ROWS[] = {
    {"--help", "", "print this help and exit",
     [](SimOptions& o, std::string_view) -> Result<void> {
       o.help = true;
       return {};
     }},
    {"--players", "N", "simulate N players (1 to 10000000), the same N in every variant",
     [](SimOptions& o, std::string_view v) -> Result<void> {
       o.players = WholeNumber<int>(v, 1, MAX_PLAYERS);
       if (!o.players) return Error{fmt::format("--players needs a number of players from 1 to {} (got '{}')", MAX_PLAYERS, v)};
       return {};
     }},
    {"--days", "D", "play D days per player (1 to 365, default 7)",
     [](SimOptions& o, std::string_view v) -> Result<void> {
       o.days = WholeNumber<int>(v, 1, MAX_DAYS);
       if (!o.days) return Error{fmt::format("--days needs a number of days from 1 to {} (got '{}')", MAX_DAYS, v)};
       return {};
     }},
    {"--seed", "S", "derive every player's seed from S (0 to 18446744073709551615, default 1)",
     [](SimOptions& o, std::string_view v) -> Result<void> {
       o.seed = WholeNumber<std::uint64_t>(v, 0, UINT64_MAX);
       if (!o.seed) return Error{fmt::format("--seed needs a whole number from 0 to 18446744073709551615 (got '{}')", v)};
       return {};
     }},
    {"--variants", "FILE", "compare the variants of FILE (a JSON list; without it one variant, \"baseline\")",
     [](SimOptions& o, std::string_view v) { return PathValue(o.variantsFile, "--variants", v, "a file"); }},
    {"--config", "FILE", "the game's settings file and its \"simulation\" section (default: the game's own)",
     [](SimOptions& o, std::string_view v) { return PathValue(o.configFile, "--config", v, "a file"); }},
    {"--jobs", "J", "run J worker processes (1 to 1024; default: every core)",
     [](SimOptions& o, std::string_view v) -> Result<void> {
       o.jobs = WholeNumber<int>(v, 1, MAX_JOBS);
       if (!o.jobs) return Error{fmt::format("--jobs needs a number of workers from 1 to {} (got '{}')", MAX_JOBS, v)};
       return {};
     }},
    {"--out", "DIR", "write the results to DIR (default ./simulation; it must not hold a run yet)",
     [](SimOptions& o, std::string_view v) { return PathValue(o.out, "--out", v, "a directory"); }},
    {"--resume", "DIR", "play the players that the interrupted run in DIR has not finished, then report",
     [](SimOptions& o, std::string_view v) { return PathValue(o.resume, "--resume", v, "a directory"); }},
};

}  // namespace

Result<SimOptions> ParseSimOptions(std::span<const std::string_view> args) {
  SimOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Splits at the first equals sign, so the value may contain more of them: "--out=a=b" gives
    // the name "--out" and the value "a=b".
    if (const auto equals = arg.find('='); equals != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : OPTION_ROWS) {
      if (candidate.name == name) row = &candidate;
    }
    if (row == nullptr) {
      if (!arg.starts_with("-")) return Error{fmt::format("unexpected argument '{}' (see sixths simulate --help)", arg)};
      return Error{fmt::format("unknown option '{}' (see sixths simulate --help)", name)};
    }
    std::string_view value;
    if (!row->valueName.empty()) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Moves past the value as well, so that the loop does not read it as an option of its own.
        value = args[++i];
      } else {
        return Error{fmt::format("{} needs a value {}", row->name, row->valueName)};
      }
    } else if (inlineValue) {
      return Error{fmt::format("{} takes no value", row->name)};
    }
    if (auto applied = row->apply(options, value); !applied) return Error{applied.ErrorMessage()};
  }
  // Comes before the checks below, so that --help works without --players. An invalid argument
  // still fails, as the loop has gone through them all by now.
  if (options.help) return options;
  // The stored plan decides what is played, so options that would change it are refused. --jobs
  // stays allowed because it is not part of the plan.
  if (options.resume) {
    if (options.players || options.days || options.seed || options.variantsFile || options.configFile) {
      return Error{"--resume DIR continues that run as it was started: give it no --players, --days, --seed, "
                   "--variants or --config"};
    }
    // Paths are compared as written, so "run" and "./run" count as different. Afterwards out is
    // set in this case too, and callers can read the directory from there.
    if (options.out && *options.out != *options.resume) return Error{"--resume DIR writes to DIR: give no other --out"};
    options.out = options.resume;
    return options;
  }
  if (!options.players) return Error{"--players N is needed (see sixths simulate --help)"};
  return options;
}

std::string SimHelpText() {
  std::string text =
      "Usage: sixths simulate --players N [--days D] [--seed S] [--variants FILE] [--jobs J] [--out DIR]\n"
      "       sixths simulate --resume DIR [--jobs J]\n"
      "Plays N simulated players through the real game and kit, headless, in every variant, and writes\n"
      "DIR/players.jsonl (one line per player and variant), DIR/summary.json, DIR/summary.txt,\n"
      "DIR/report.html with its charts (*.svg) and the numbers behind them (*.csv).\n"
      "Under mpirun, each rank plays its share of the players and rank 0 writes the results.\n"
      "\nOptions:\n";
  for (const OptionRow& row : OPTION_ROWS) {
    const std::string left = row.valueName.empty() ? std::string(row.name) : fmt::format("{} {}", row.name, row.valueName);
    // The column fits the longest left side, "--variants FILE" with 15 characters; a longer one
    // would push its help text out of line.
    text += fmt::format("  {:<16} {}\n", left, row.help);
  }
  text += "\nThe player model is the settings' \"simulation\" section (README.md, \"Simulated players\").\n"
          "Exit status: 0 done, 1 interrupted or some players failed, 2 bad arguments or files.\n";
  return text;
}

// The keys must match those FromJson reads. Models are stored in full, so later edits to the
// variants file do not change a resumed run; of the settings file only the path is stored.
nlohmann::json RunPlan::ToJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Variant& variant : variants) {
    list.push_back({{"name", variant.name}, {"remote", variant.remote}, {"model", ModelToJson(variant.model)}});
  }
  return nlohmann::json{{"players", players},
                        {"days", days},
                        {"seed", seed},
                        {"settingsFile", settingsFile.string()},
                        {"variants", std::move(list)}};
}

// A missing key or a wrong type makes the JSON library throw, and the one handler turns either
// into an Error. The text in what names the source in the messages.
Result<RunPlan> RunPlan::FromJson(const nlohmann::json& j, std::string_view what) {
  RunPlan plan;
  try {
    plan.players = j.at("players").get<int>();
    plan.days = j.at("days").get<int>();
    plan.seed = j.at("seed").get<std::uint64_t>();
    plan.settingsFile = j.at("settingsFile").get<std::string>();
    for (const nlohmann::json& item : j.at("variants")) {
      Variant variant;
      variant.name = item.at("name").get<std::string>();
      variant.remote = item.at("remote");
      auto model = ModelFromJson(item.at("model"), what);
      if (!model) return Error{model.ErrorMessage()};
      variant.model = std::move(model).Value();
      plan.variants.push_back(std::move(variant));
    }
  } catch (const nlohmann::json::exception& error) {
    return Error{fmt::format("{}: not a run plan ({})", what, error.what())};
  }
  // A plan from disk has not passed through ParseSimOptions, so the limits of the options are
  // checked again here.
  if (plan.players < 1 || plan.players > MAX_PLAYERS || plan.days < 1 || plan.days > MAX_DAYS || plan.variants.empty()) {
    return Error{fmt::format("{}: not a run plan (players, days or variants out of range)", what)};
  }
  return plan;
}

// Expects options that ParseSimOptions accepted for a new run, and does not look at resume. Files
// are read and checked here, so that a bad one is reported before any player is played.
Result<RunPlan> PlanFromOptions(const SimOptions& options) {
  RunPlan plan;
  plan.players = options.players.value_or(1);
  plan.days = options.days.value_or(7);
  plan.seed = options.seed.value_or(1);
  if (options.configFile) {
    plan.settingsFile = *options.configFile;
  } else {
    auto found = Settings::DefaultFile();
    if (!found) return Error{found.ErrorMessage()};
    plan.settingsFile = found.Value();
  }
  std::error_code ec;
  // An absolute path lets the stored plan find the file even when the run is resumed from another
  // working directory.
  plan.settingsFile = std::filesystem::absolute(plan.settingsFile, ec);
  // The game's own check first: every player would fail on a settings file the game refuses.
  if (auto settings = Settings::Load(plan.settingsFile); !settings) return Error{settings.ErrorMessage()};
  auto model = LoadPlayerModel(plan.settingsFile);
  if (!model) return Error{model.ErrorMessage()};
  if (options.variantsFile) {
    // The model from the settings file is handed over as the base for the variants.
    auto variants = LoadVariants(*options.variantsFile, model.Value());
    if (!variants) return Error{variants.ErrorMessage()};
    plan.variants = std::move(variants).Value();
  } else {
    // Without a variants file the run has one variant, with no remote overrides and the settings'
    // own model.
    plan.variants.push_back(Variant{std::string(BASELINE_VARIANT), nlohmann::json::object(), model.Value()});
  }
  return plan;
}

Result<RunPlan> LoadPlan(const std::filesystem::path& outDir) {
  const std::filesystem::path file = outDir / PLAN_FILE;
  auto text = ReadText(file);
  if (!text) return Error{fmt::format("{} (is {} the directory of a run?)", text.ErrorMessage(), outDir.string())};
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.Value());
  } catch (const nlohmann::json::exception&) {
    return Error{fmt::format("{}: not a run plan (it does not parse)", file.string())};
  }
  return RunPlan::FromJson(j, file.string());
}

// Writes to a side file and then renames it over the plan, so an interruption during writing does
// not leave a half-written plan under the name LoadPlan reads.
Result<void> SavePlan(const RunPlan& plan, const std::filesystem::path& outDir) {
  const std::filesystem::path file = outDir / PLAN_FILE;
  const std::filesystem::path part = outDir / (std::string(PLAN_FILE) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << plan.ToJson().dump(2) << '\n';
    // A failed open or write leaves the stream in a failed state, so this one test covers them as
    // well. The block then closes the file before it is renamed.
    if (!out.flush()) return Error{fmt::format("{}: cannot be written", part.string())};
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) return Error{fmt::format("{}: cannot be written ({})", file.string(), ec.message())};
  return {};
}

}  // namespace sixths::sim
