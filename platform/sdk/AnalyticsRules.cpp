/*
 * Apply checks the event name first, and a failure there ends the work with the parameters left
 * unset. The parameters are then checked one by one in the order given, and a failure costs only
 * the parameter concerned. An item is reported for the first rule it breaks, not for later ones.
 * The set of known names belongs to the caller and grows only when an event is accepted.
 */
#include "platform/sdk/AnalyticsRules.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <string_view>

namespace sixths {
namespace {

constexpr std::array<std::string_view, 3> RESERVED_PREFIXES = {"firebase_", "google_", "ga_"};

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace

// The cases follow the order of the variant's alternatives, so reordering those would change the
// labels.
std::string_view AnalyticsParameter::Kind() const {
  switch (value.index()) {
    case 0: return "int";
    case 1: return "double";
    default: return "text";
  }
}

bool AnalyticsRules::IsValidName(const std::string& name, std::size_t maxLength) {
  // Bytes can stand for characters here because the loop below refuses anything outside ASCII.
  if (name.empty() || name.size() > maxLength) return false;
  if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // isalpha and isalnum depend on the locale, so bytes from 0x80 up are refused explicitly, the
    // first one included.
    if (u >= 0x80 || (!std::isalnum(u) && c != '_')) return false;
  }
  return true;
}

bool AnalyticsRules::IsReserved(const std::string& name) {
  for (const auto prefix : RESERVED_PREFIXES) {
    if (std::string_view(name).starts_with(prefix)) return true;
  }
  return false;
}

AnalyticsRules::Outcome AnalyticsRules::Apply(const std::string& name, std::vector<AnalyticsParameter> parameters,
                                              std::set<std::string>& knownNames) {
  Outcome outcome;
  if (!IsValidName(name, MAX_EVENT_NAME_LENGTH)) {
    outcome.violations.push_back({ERROR_BAD_EVENT_NAME, name,
                                  "bad event name (1 to 40 letters, digits or _, starting with a letter); "
                                  "the event is dropped"});
    return outcome;
  }
  if (IsReserved(name)) {
    outcome.violations.push_back({ERROR_RESERVED_EVENT_NAME, name, "reserved event name; the event is dropped"});
    return outcome;
  }
  // A name already in the set still passes when the set is full; with 500 known, only a new one is
  // dropped.
  if (!knownNames.contains(name) && knownNames.size() >= MAX_EVENT_NAMES) {
    outcome.violations.push_back({ERROR_TOO_MANY_EVENT_NAMES, name,
                                  fmt::format("more than {} distinct event names; the event is dropped",
                                              MAX_EVENT_NAMES)});
    return outcome;
  }

  std::vector<AnalyticsParameter> kept;
  for (auto& parameter : parameters) {
    if (!IsValidName(parameter.name, MAX_PARAMETER_NAME_LENGTH)) {
      outcome.violations.push_back({ERROR_BAD_PARAMETER_NAME, parameter.name,
                                    "bad parameter name; the parameter is dropped"});
      continue;
    }
    if (IsReserved(parameter.name)) {
      outcome.violations.push_back({ERROR_RESERVED_PARAMETER_NAME, parameter.name,
                                    "reserved parameter name; the parameter is dropped"});
      continue;
    }
    // The limit counts characters, not bytes: 100 two-byte letters take 200 bytes and are kept.
    if (const auto* text = std::get_if<std::string>(&parameter.value); text && Characters(*text) > MAX_TEXT_VALUE_LENGTH) {
      outcome.violations.push_back({ERROR_VALUE_TOO_LONG, parameter.name,
                                    fmt::format("text value of {} characters, more than {}; the parameter is dropped",
                                                Characters(*text), MAX_TEXT_VALUE_LENGTH)});
      continue;
    }
    // Tested last, so rejected parameters use no place: of 30 with 10 bad ones, the other 20 are
    // kept without this violation. Beyond 25 good ones, the earliest win.
    if (kept.size() == MAX_PARAMETERS) {
      outcome.violations.push_back({ERROR_TOO_MANY_PARAMETERS, parameter.name,
                                    fmt::format("more than {} parameters; the parameter is dropped", MAX_PARAMETERS)});
      continue;
    }
    kept.push_back(std::move(parameter));
  }
  // Reached only by accepted events, so a dropped one does not use up a name. Losing every
  // parameter does not drop the event.
  knownNames.insert(name);
  // Setting the optional marks the event as accepted, even when the list is empty.
  outcome.parameters = std::move(kept);
  return outcome;
}

}  // namespace sixths
