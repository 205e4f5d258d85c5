// The simulator's inputs from files: the player model (settings section "simulation") and the
// variants file (named remote-configuration and player-model overrides). Every key is range-checked;
// a bad file is an error naming the file, the line and the key path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Result.h"
#include "sim/PlayerRun.h"

namespace sixths::sim {

struct Variant {
  std::string name;
  nlohmann::json remote = nlohmann::json::object();  // remote-configuration key -> value
  PlayerModel model;
};

// The name of the one variant of a run without a variants file.
inline constexpr std::string_view BASELINE_VARIANT = "baseline";

// The "simulation" section of the settings file; the model's defaults when the section is absent.
[[nodiscard]] Result<PlayerModel> LoadPlayerModel(const std::filesystem::path& settingsFile);
// As LoadPlayerModel, for text in memory; fileName names it in messages.
[[nodiscard]] Result<PlayerModel> ParsePlayerModel(std::string_view text, std::string_view fileName);

// A JSON list of {"name": ..., "remote": {...}, "model": {...}}; each variant's model is `base` with
// its overrides. Names are unique and made of letters, digits, '-', '_' and '.'.
[[nodiscard]] Result<std::vector<Variant>> LoadVariants(const std::filesystem::path& file, const PlayerModel& base);
[[nodiscard]] Result<std::vector<Variant>> ParseVariants(std::string_view text, std::string_view fileName,
                                                         const PlayerModel& base);

// A model as a JSON object of every key (what a run records to be resumed), and back.
[[nodiscard]] nlohmann::json ModelToJson(const PlayerModel& model);
[[nodiscard]] Result<PlayerModel> ModelFromJson(const nlohmann::json& object, std::string_view what);

}  // namespace sixths::sim
