/*
 * Decides whether an app event may be recorded, keeping no state of its own. Check tests the event
 * name, the parameter count, the parameters and last the distinct-name limit, and returns the
 * first breach as text. It only reads `knownNames`, so adding an accepted name is left to the
 * caller.
 */
#include "platform/sdk/FacebookEventRules.h"

#include <fmt/format.h>

#include <cctype>

namespace sixths {
namespace {

// Characters of a UTF-8 text: the bytes that do not continue a sequence.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  // Continuation bytes look like 10xxxxxx: "é" is C3 A9, where C3 masks to C0 and counts, A9 masks
  // to 80 and does not.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace

bool FacebookEventRules::IsValidIdentifier(const std::string& identifier) {
  if (identifier.empty() || identifier.size() > MAX_IDENTIFIER_LENGTH) return false;
  if (identifier.front() == '-' || identifier.front() == ' ') return false;
  for (const char c : identifier) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 are refused before isalnum, whose answer for them depends on the locale.
    if (u >= 0x80 || (!std::isalnum(u) && c != '_' && c != '-' && c != ' ')) return false;
  }
  return true;
}

std::optional<std::string> FacebookEventRules::Check(const std::string& name, const FacebookEventParameters& parameters,
                                                     const std::set<std::string>& knownNames) {
  if (!IsValidIdentifier(name)) {
    return fmt::format("bad event name (1 to {} letters, digits, _, - or space, not starting with - or space)",
                       MAX_IDENTIFIER_LENGTH);
  }
  if (parameters.size() > MAX_PARAMETERS) {
    return fmt::format("{} parameters, more than {}", parameters.size(), MAX_PARAMETERS);
  }
  for (const auto& [key, value] : parameters) {
    if (!IsValidIdentifier(key)) return fmt::format("bad parameter name \"{}\"", key);
    if (const auto* text = std::get_if<std::string>(&value); text && CharacterCount(*text) > MAX_VALUE_LENGTH) {
      return fmt::format("value of \"{}\" has {} characters, more than {}", key, CharacterCount(*text), MAX_VALUE_LENGTH);
    }
  }
  // At 999 known names a new one still passes; at 1000 only known ones do.
  if (!knownNames.contains(name) && knownNames.size() >= MAX_EVENT_NAMES) {
    return fmt::format("more than {} distinct event names", MAX_EVENT_NAMES);
  }
  return std::nullopt;
}

}  // namespace sixths
