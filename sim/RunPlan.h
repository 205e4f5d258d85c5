// What a `sixths simulate` run is asked to do: the command line (SimOptions) and, resolved from it
// and from the settings and variants files, the plan every rank and worker plays (RunPlan). The plan
// is written to DIR/run.json when a run starts, so that --resume DIR continues exactly that run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Result.h"
#include "sim/SimulationSettings.h"

namespace sixths::sim {

inline constexpr int EXIT_USAGE = 2;
inline constexpr int MAX_PLAYERS = 10'000'000;
inline constexpr int MAX_DAYS = 365;
inline constexpr int MAX_JOBS = 1024;
inline constexpr std::string_view DEFAULT_OUT_DIR = "simulation";
inline constexpr std::string_view PLAN_FILE = "run.json";
inline constexpr std::string_view PLAYERS_FILE = "players.jsonl";

struct SimOptions {
  bool help = false;
  std::optional<int> players;
  std::optional<int> days;
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> variantsFile;
  std::optional<std::filesystem::path> configFile;
  std::optional<int> jobs;  // absent: every core (shared among the ranks on one machine)
  std::optional<std::filesystem::path> out;
  std::optional<std::filesystem::path> resume;
};

// args exclude the program name. Errors say what is wrong with which option.
[[nodiscard]] Result<SimOptions> ParseSimOptions(std::span<const std::string_view> args);
[[nodiscard]] std::string SimHelpText();

struct RunPlan {
  int players = 0;
  int days = 7;
  std::uint64_t seed = 1;
  std::filesystem::path settingsFile;  // absolute
  std::vector<Variant> variants;       // at least one; the first is what the others are compared with

  [[nodiscard]] nlohmann::json ToJson() const;
  [[nodiscard]] static Result<RunPlan> FromJson(const nlohmann::json& j, std::string_view what);
};

// A new run's plan: loads the settings file (the game's own check and the "simulation" section) and
// the variants file. Not for --resume, whose plan is the one in DIR/run.json (LoadPlan).
[[nodiscard]] Result<RunPlan> PlanFromOptions(const SimOptions& options);
[[nodiscard]] Result<RunPlan> LoadPlan(const std::filesystem::path& outDir);
[[nodiscard]] Result<void> SavePlan(const RunPlan& plan, const std::filesystem::path& outDir);

}  // namespace sixths::sim
