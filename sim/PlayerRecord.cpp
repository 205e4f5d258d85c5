/*
 * Turns a player's record into a JSON object and back, field by field under the same key names.
 * Workers send this form through their pipe and the parent reads it again to check the answer. A
 * key the reader asks for must also be written by ToJson, or every record is refused; keys it does
 * not ask for are ignored.
 */
#include <stdexcept>

#include "sim/PlayerRun.h"

namespace sixths::sim {

nlohmann::json ToJson(const PlayerRecord& r) {
  // Starts as an object because a default json value is null, which the reader would refuse for a
  // player without impressions.
  nlohmann::json impressions = nlohmann::json::object();
  for (const auto& [format, placements] : r.impressions) {
    nlohmann::json byPlacement = nlohmann::json::object();
    for (const auto& [placement, count] : placements) byPlacement[placement] = count;
    impressions[format] = std::move(byPlacement);
  }
  return nlohmann::json{
      {"variant", r.variant},
      {"player", r.player},
      {"seed", r.seed},
      {"status", r.status},
      {"daysPlayed", r.daysPlayed},
      {"sessions", r.sessions},
      {"levels", r.levels},
      {"turns", r.turns},
      {"impressions", std::move(impressions)},
      {"revenue", r.revenue},
      {"capsHit", r.capsHit},
      {"consentAsked", r.consentAsked},
      {"consentAds", r.consentAds},
      {"consentAnalytics", r.consentAnalytics},
      {"validUser", r.validUser},
      {"continues", r.continues},
      {"reviewShown", r.reviewShown},
      {"levelByDay", r.levelByDay},
      {"impressionsByMinute", r.impressionsByMinute},
  };
}

// Every key is required and typed: a line cut short by a killed run or edited by hand is refused
// (nlohmann::json::exception) rather than read as a player who did nothing.
PlayerRecord PlayerRecordFromJson(const nlohmann::json& j) {
  // Thrown as std::invalid_argument, not a JSON exception, so a caller must catch std::exception
  // to cover both.
  if (!j.is_object()) throw std::invalid_argument("a player record is a JSON object");
  PlayerRecord r;
  r.variant = j.at("variant").get<std::string>();
  r.player = j.at("player").get<int>();
  // Read as a 64-bit integer, since a double would lose digits above 2^53.
  r.seed = j.at("seed").get<std::uint64_t>();
  r.status = j.at("status").get<std::string>();
  r.daysPlayed = j.at("daysPlayed").get<int>();
  r.sessions = j.at("sessions").get<int>();
  r.levels = j.at("levels").get<int>();
  r.turns = j.at("turns").get<long>();
  r.impressions = j.at("impressions").get<std::map<std::string, std::map<std::string, int>>>();
  r.revenue = j.at("revenue").get<double>();
  r.capsHit = j.at("capsHit").get<int>();
  r.consentAsked = j.at("consentAsked").get<bool>();
  r.consentAds = j.at("consentAds").get<bool>();
  r.consentAnalytics = j.at("consentAnalytics").get<bool>();
  r.validUser = j.at("validUser").get<std::string>();
  r.continues = j.at("continues").get<int>();
  r.reviewShown = j.at("reviewShown").get<bool>();
  r.levelByDay = j.at("levelByDay").get<std::vector<int>>();
  r.impressionsByMinute = j.at("impressionsByMinute").get<std::vector<int>>();
  return r;
}

}  // namespace sixths::sim
