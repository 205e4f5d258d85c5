/*
 * Turns JSON text into range-checked player models and named variants, and turns models back into
 * JSON. Text goes through ParseJson for its syntax and then ReadModel, which reads the given keys
 * over a copy of a base model, so a key left out keeps the base's value. The Load functions only
 * fetch the file's text and pass it on to the matching Parse function. Failures come back as
 * Result errors, and KeyLines, built from the same text, maps the key path in an error to its
 * line.
 */
#include "sim/SimulationSettings.h"

#include <cmath>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "app/SettingsReader.h"
#include "sim/KeyLines.h"
#include "sim/TextFile.h"

namespace sixths::sim {

namespace {

// Serves both as the key looked up in the root object and as the start of the key paths in
// messages.
constexpr std::string_view SECTION = "simulation";
// Tier shares are written with a few decimals; a sum this close to 1 is taken as 1.
constexpr double SHARE_SUM_TOLERANCE = 1e-6;

// The range test is written as "not inside" so that NaN, which fails both comparisons, is refused
// too. It is skipped after an earlier failure, so a second message is not added for a value that
// was not read. A refused value stays in the field, so the caller must drop the whole model on
// failure, as ReadModel does.
void ReadNumber(SettingsReader& reader, std::string_view key, double& field, double min, double max) {
  reader.Read(key, field);
  if (!reader.Failed() && !(field >= min && field <= max)) {
    reader.Invalid(key, fmt::format("must be from {} to {} (got {})", min, max, field));
  }
}

// Gives a tier the Read member through which the list of tiers is read. The base model's tiers are
// not passed in here, so a key left out of a tier does not fall back to the base's tier at the
// same place.
struct TierSection {
  PlayerModel::DemandTier tier;
  void Read(SettingsReader& reader) {
    ReadNumber(reader, "share", tier.share, 0.0, 1.0);
    ReadNumber(reader, "fill", tier.fill, 0.0, 1.0);
    ReadNumber(reader, "latencySeconds", tier.latencySeconds, 0.0, 120.0);
    ReadNumber(reader, "revenuePerImpression", tier.revenuePerImpression, 0.0, 100.0);
  }
};

// The keys, their ranges and their meaning are listed in README.md ("Simulated players").
struct ModelSection {
  PlayerModel model;
  void Read(SettingsReader& reader) {
    ReadNumber(reader, "sessionsPerDay", model.sessionsPerDay, 0.0, 50.0);
    ReadNumber(reader, "sessionMinutes", model.sessionMinutes, 0.1, 240.0);
    ReadNumber(reader, "thinkSeconds", model.thinkSeconds, 0.2, 600.0);
    ReadNumber(reader, "skill", model.skill, 0.0, 1.0);
    ReadNumber(reader, "acceptConsent", model.acceptConsent, 0.0, 1.0);
    ReadNumber(reader, "takeContinue", model.takeContinue, 0.0, 1.0);
    ReadNumber(reader, "tapRateUs", model.tapRateUs, 0.0, 1.0);
    ReadNumber(reader, "leaveAfterAd", model.leaveAfterAd, 0.0, 1.0);
    ReadNumber(reader, "churnPerDay", model.churnPerDay, 0.0, 1.0);
    ReadNumber(reader, "tunnelShare", model.tunnelShare, 0.0, 1.0);
    ReadNumber(reader, "offlineShare", model.offlineShare, 0.0, 1.0);
    // Each share can pass its own range while the pair does not: 0.7 and 0.4 are both within 0 to
    // 1 but add up to 1.1 and are refused.
    if (!reader.Failed() && model.tunnelShare + model.offlineShare > 1.0 + SHARE_SUM_TOLERANCE) {
      reader.Invalid("offlineShare", "tunnelShare and offlineShare together must not exceed 1");
    }
    // Read into a separate list, so the model keeps the base's tiers until the new ones are known
    // to be readable.
    std::vector<TierSection> tiers;
    reader.Read("demandTiers", tiers);
    // An empty list counts like an absent one: the base's tiers stay. A list with entries replaces
    // them as a whole and is not merged.
    if (reader.Failed() || tiers.empty()) return;
    double sum = 0.0;
    model.demandTiers.clear();
    for (const TierSection& tier : tiers) {
      sum += tier.tier.share;
      model.demandTiers.push_back(tier.tier);
    }
    // Three shares of 0.3333333 sum to 0.9999999 and pass; three of 0.333 sum to 0.999 and are
    // refused.
    if (std::fabs(sum - 1.0) > SHARE_SUM_TOLERANCE) {
      reader.Invalid("demandTiers", fmt::format("the tiers' shares must sum to 1 (they sum to {})", sum));
    }
  }
};

// "FILE:LINE: PATH: why" for an error found by a reader, whose text starts with the key path.
Error LocatedError(std::string_view fileName, const KeyLines& lines, const std::string& error) {
  // The first ": " ends the key path: "simulation.skill: must be ..." looks up "simulation.skill".
  // A text without one looks up the empty path. The full text, path included, still goes into the
  // message.
  const std::size_t colon = error.find(": ");
  const std::string path = colon == std::string::npos ? std::string() : error.substr(0, colon);
  return Error{fmt::format("{}:{}: {}", fileName, lines.LineOf(path), error)};
}

// Reads object (at key path `path`) over `base`; unknown keys are errors, since a misspelt key would
// otherwise leave a whole run on the default without a word.
Result<PlayerModel> ReadModel(const nlohmann::json& object, const std::string& path, const PlayerModel& base,
                              std::string_view fileName, const KeyLines& lines) {
  if (!object.is_object()) return LocatedError(fileName, lines, fmt::format("{}: expected an object", path));
  ModelSection section{base};
  // Shared with the reader and read only after the block below has destroyed it, so whatever the
  // reader records up to its end is seen here.
  auto findings = std::make_shared<SettingsReader::Findings>();
  {
    SettingsReader reader(object, path, findings);
    section.Read(reader);
  }
  // A failed read is reported ahead of unknown keys, and of those only the first is named.
  if (!findings->error.empty()) return LocatedError(fileName, lines, findings->error);
  if (!findings->unknownKeys.empty()) {
    return LocatedError(fileName, lines, fmt::format("{}: unknown key (see README.md, \"Simulated players\")",
                                                     findings->unknownKeys.front()));
  }
  return section.model;
}

Result<nlohmann::json> ParseJson(std::string_view text, std::string_view fileName) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& error) {
    int line = 1;
    int column = 1;
    const std::size_t end = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the column counts characters: a
        // two-byte letter moves it by one.
        column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    // The library's text starts with its own tag and position. Everything through the first ": "
    // after "parse error" is cut, since the position is given in front already; a text of another
    // shape is kept whole.
    std::string reason = error.what();
    if (const std::size_t at = reason.find("parse error"); at != std::string::npos) {
      if (const std::size_t colon = reason.find(": ", at); colon != std::string::npos) reason.erase(0, colon + 2);
    }
    return Error{fmt::format("{}:{}:{}: {}", fileName, line, column, reason)};
  } catch (const nlohmann::json::exception&) {
    // Reached for the library's other exceptions, such as a number out of range. This handler must
    // stay after the one for parse_error, which derives from the type caught here.
    return Error{fmt::format("{}: a number is too large to read", fileName)};
  }
}

// Plain ASCII ranges, so the result does not depend on the locale. With no comma or quote allowed,
// a name can stand unquoted in the CSV rows that WriteSummary writes.
bool IsVariantName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

Result<PlayerModel> ParsePlayerModel(std::string_view text, std::string_view fileName) {
  auto document = ParseJson(text, fileName);
  if (!document) return Error{document.ErrorMessage()};
  const nlohmann::json& root = document.Value();
  if (!root.is_object()) return Error{fmt::format("{}: the settings must be one JSON object {{ ... }}", fileName)};
  const auto it = root.find(SECTION);
  // Only an absent section gives the defaults; "simulation": null is present and fails in
  // ReadModel as not an object.
  if (it == root.end()) return PlayerModel{};
  return ReadModel(*it, std::string(SECTION), PlayerModel{}, fileName, KeyLines::Of(text));
}

Result<PlayerModel> LoadPlayerModel(const std::filesystem::path& settingsFile) {
  auto text = ReadText(settingsFile);
  if (!text) return Error{text.ErrorMessage()};
  return ParsePlayerModel(text.Value(), settingsFile.string());
}

// All or nothing: the first bad variant ends the read with an error and no list is returned. The
// file's order is kept.
Result<std::vector<Variant>> ParseVariants(std::string_view text, std::string_view fileName, const PlayerModel& base) {
  auto document = ParseJson(text, fileName);
  if (!document) return Error{document.ErrorMessage()};
  const nlohmann::json& root = document.Value();
  const KeyLines lines = KeyLines::Of(text);
  if (!root.is_array() || root.empty()) {
    return Error{fmt::format("{}:1: the variants must be a JSON list of one or more {{\"name\": ...}} objects", fileName)};
  }
  std::vector<Variant> variants;
  std::set<std::string> names;
  for (std::size_t i = 0; i < root.size(); ++i) {
    // Paths count from 0, so the second variant's errors start with "[1]".
    const std::string path = fmt::format("[{}]", i);
    const nlohmann::json& item = root[i];
    if (!item.is_object()) return LocatedError(fileName, lines, path + ": expected an object with a \"name\"");
    for (const auto& [key, value] : item.items()) {
      // Checked before anything is read, as a misspelt "model" would otherwise give a variant
      // equal to the base.
      if (key != "name" && key != "remote" && key != "model") {
        return LocatedError(fileName, lines,
                            fmt::format("{}.{}: unknown key (a variant has \"name\", \"remote\" and \"model\")", path, key));
      }
    }
    Variant variant;
    const auto name = item.find("name");
    // The order of the tests matters: the iterator must be valid before it is used, and
    // get<std::string> throws on a value that is not a string.
    if (name == item.end() || !name->is_string() || !IsVariantName(name->get<std::string>())) {
      return LocatedError(fileName, lines,
                          path + ".name: needs a name of 1 to 64 letters, digits, '-', '_' or '.'");
    }
    variant.name = name->get<std::string>();
    // Names are compared exactly, so "A" and "a" are two variants.
    if (!names.insert(variant.name).second) {
      return LocatedError(fileName, lines, fmt::format("{}.name: '{}' names two variants", path, variant.name));
    }
    if (const auto remote = item.find("remote"); remote != item.end()) {
      if (!remote->is_object()) return LocatedError(fileName, lines, path + ".remote: expected an object of key: value");
      for (const auto& [key, value] : remote->items()) {
        // Null, lists and nested objects are refused, and so is an empty key.
        if (key.empty() || !(value.is_string() || value.is_number() || value.is_boolean())) {
          return LocatedError(fileName, lines,
                              fmt::format("{}.remote.{}: a remote-configuration value is a text, a number or true/false",
                                          path, key));
        }
      }
      variant.remote = *remote;
    }
    // Without a "model" object the variant plays exactly as the base.
    variant.model = base;
    if (const auto model = item.find("model"); model != item.end()) {
      auto read = ReadModel(*model, path + ".model", base, fileName, lines);
      if (!read) return Error{read.ErrorMessage()};
      variant.model = std::move(read).Value();
    }
    variants.push_back(std::move(variant));
  }
  return variants;
}

Result<std::vector<Variant>> LoadVariants(const std::filesystem::path& file, const PlayerModel& base) {
  auto text = ReadText(file);
  if (!text) return Error{text.ErrorMessage()};
  return ParseVariants(text.Value(), file.string(), base);
}

// The keys must match those read by ModelSection and TierSection: one written only here makes
// ModelFromJson fail as unknown, and one read only there comes back as its default.
nlohmann::json ModelToJson(const PlayerModel& model) {
  nlohmann::json tiers = nlohmann::json::array();
  for (const PlayerModel::DemandTier& tier : model.demandTiers) {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    tiers.push_back({{"share", tier.share},
                     {"fill", tier.fill},
                     {"latencySeconds", tier.latencySeconds},
                     {"revenuePerImpression", tier.revenuePerImpression}});
  }
  return nlohmann::json{{"sessionsPerDay", model.sessionsPerDay}, {"sessionMinutes", model.sessionMinutes},
                        {"thinkSeconds", model.thinkSeconds},     {"skill", model.skill},
                        {"acceptConsent", model.acceptConsent},   {"takeContinue", model.takeContinue},
                        {"tapRateUs", model.tapRateUs},           {"leaveAfterAd", model.leaveAfterAd},
                        {"churnPerDay", model.churnPerDay},       {"tunnelShare", model.tunnelShare},
                        {"offlineShare", model.offlineShare},     {"demandTiers", std::move(tiers)}};
}

Result<PlayerModel> ModelFromJson(const nlohmann::json& object, std::string_view what) {
  // There is no text to find lines in, so the line table is empty. Keys missing from the object
  // take PlayerModel's defaults.
  return ReadModel(object, "model", PlayerModel{}, what, KeyLines{});
}

}  // namespace sixths::sim
