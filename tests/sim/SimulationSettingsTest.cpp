/*
 * Checks how a player model is layered and how mistakes in it are reported. Built-in defaults come
 * first, the "simulation" section of the settings overrides them, and a variant's "model"
 * overrides the result, key by key at each step. Bad input comes back as an error value that gives
 * the file, the line and the path of the key, so a caller tests the result before taking its
 * value.
 */
#include <gtest/gtest.h>

#include "sim/SimulationSettings.h"

namespace sixths::sim {
namespace {

TEST(SimulationSettingsTest, VariantsOverrideTheSettingsModelKeyByKey) {
  auto base = ParsePlayerModel(R"({"runtime": {}, "simulation": {"skill": 0.5, "demandTiers": [
      {"share": 0.25, "fill": 0.5, "latencySeconds": 3, "revenuePerImpression": 0.02},
      {"share": 0.75}]}})",
                               "settings.json");
  ASSERT_TRUE(base) << base.ErrorMessage();
  EXPECT_EQ(base.Value().skill, 0.5);
  // A key the section leaves out keeps its built-in default.
  EXPECT_EQ(base.Value().churnPerDay, PlayerModel{}.churnPerDay);
  ASSERT_EQ(base.Value().demandTiers.size(), 2u);
  EXPECT_EQ(base.Value().demandTiers[0].revenuePerImpression, 0.02);
  // The second tier gives a share only; its other values fall back to the defaults of a tier, not
  // to those of the tier before it.
  EXPECT_EQ(base.Value().demandTiers[1].fill, PlayerModel::DemandTier{}.fill);

  auto variants = ParseVariants(R"([
    {"name": "baseline"},
    {"name": "short-delay", "remote": {"inter_delay": 15, "rate_us": "on"}, "model": {"takeContinue": 0.9}}
  ])",
                                "v.json", base.Value());
  ASSERT_TRUE(variants) << variants.ErrorMessage();
  ASSERT_EQ(variants.Value().size(), 2u);
  const Variant& second = variants.Value()[1];
  EXPECT_EQ(second.name, "short-delay");
  // Remote values keep their JSON types: 15 stays a number and "on" a string.
  EXPECT_EQ(second.remote, nlohmann::json::parse(R"({"inter_delay": 15, "rate_us": "on"})"));
  EXPECT_EQ(second.model.takeContinue, 0.9);
  EXPECT_EQ(second.model.skill, 0.5);  // from the settings, not the built-in default
  // The variant names no tiers, so it inherits the whole list from the settings.
  EXPECT_EQ(second.model.demandTiers.size(), 2u);
  // The override of 0.9 belongs to the second variant alone and must not leak into the first.
  EXPECT_EQ(variants.Value()[0].model.takeContinue, PlayerModel{}.takeContinue);

  // Settings without a "simulation" section are valid and give the default model.
  EXPECT_EQ(ParsePlayerModel(R"({"window": {}})", "s.json").Value().sessionsPerDay, PlayerModel{}.sessionsPerDay);
  // A model survives the run plan's JSON.
  auto back = ModelFromJson(ModelToJson(second.model), "run.json");
  ASSERT_TRUE(back) << back.ErrorMessage();
  // Compared as JSON, which covers each value that the run plan stores.
  EXPECT_EQ(ModelToJson(back.Value()), ModelToJson(second.model));
}

TEST(SimulationSettingsTest, ABadFileNamesItsLineAndKey) {
  // The message is a part of the expected error, so a row can leave out the end of the wording.
  struct Row {
    std::string_view text;
    std::string_view message;
  };
  // Lines count from 1 within the file and list indexes from 0. A syntax error adds a column: in
  // the second line of that row the doubled comma is the 15th character. Rules over several values
  // have rows too: shares of 0.5 and 0.4 sum to 0.9 and are reported at the line where the tier
  // list opens, and 0.6 with 0.6 makes 1.2, above the limit of 1.
  const Row rows[] = {
      {R"([{"name": "a", "model": {"skill": 1.5}}])", "v.json:1: [0].model.skill: must be from 0 to 1 (got 1.5)"},
      {"[\n  {\"name\": \"a\"},\n  {\"name\": \"b\",\n   \"model\": {\n     \"churnPerDay\": \"high\"}}\n]",
       "v.json:5: [1].model.churnPerDay: expected a number"},
      {"[\n {\"name\": \"a\",\n  \"model\": {\"skil\": 0.5}}]", "v.json:3: [0].model.skil: unknown key"},
      {"[\n {\"name\": \"a\"},\n {\"name\": \"a\"}]", "v.json:3: [1].name: 'a' names two variants"},
      {"[\n {\"name\": \"a\"},\n {\"remote\": {}}]", "v.json:3: [1].name: needs a name"},
      {"[{\"name\": \"a b\"}]", "v.json:1: [0].name: needs a name"},
      {"[\n {\"name\": \"a\",\n  \"remote\": {\n   \"inter_delay\": [15]}}]", "v.json:4: [0].remote.inter_delay: a remote"},
      {"[\n {\"name\": \"a\",\n  \"colour\": 1}]", "v.json:3: [0].colour: unknown key"},
      {R"({"name": "a"})", "v.json:1: the variants must be a JSON list"},
      {"[]", "v.json:1: the variants must be a JSON list"},
      {"[\n {\"name\": \"a\",,}]", "v.json:2:15: syntax error"},
      {"[{\"name\": \"a\", \"model\": {\"demandTiers\": [\n {\"share\": 0.5},\n {\"share\": 0.4}]}}]",
       "v.json:1: [0].model.demandTiers: the tiers' shares must sum to 1"},
      {"[{\"name\": \"a\", \"model\": {\"demandTiers\": [\n {\"share\": 1},\n {\"fill\": 2}]}}]",
       "v.json:3: [0].model.demandTiers[1].fill: must be from 0 to 1"},
      {R"([{"name": "a", "model": {"tunnelShare": 0.6, "offlineShare": 0.6}}])",
       "[0].model.offlineShare: tunnelShare and offlineShare together must not exceed 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = ParseVariants(row.text, "v.json", PlayerModel{});
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.ErrorMessage().find(row.message), std::string::npos) << parsed.ErrorMessage();
  }

  auto section = ParsePlayerModel("{\n \"runtime\": {},\n \"simulation\": {\n  \"sessionMinutes\": 0}}", "settings.json");
  ASSERT_FALSE(section);
  // The full text this time. The line is counted from the start of the settings file, not from the
  // start of the section.
  EXPECT_EQ(section.ErrorMessage(), "settings.json:4: simulation.sessionMinutes: must be from 0.1 to 240 (got 0)");
}

}  // namespace
}  // namespace sixths::sim
