// The social SDK's limits on app events: names and parameter names of 1 to 40 letters, digits,
// underscores, hyphens and spaces, not starting with a hyphen or a space; at most 25 parameters;
// text values of at most 100 characters; about 1,000 distinct event names per app. An event that
// breaks one is refused whole, as the SDK refuses it. DesktopFacebookSdk and its test double apply them.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include "platform/sdk/IFacebookSdk.h"

namespace sixths {

class FacebookEventRules {
 public:
  static constexpr std::size_t MAX_IDENTIFIER_LENGTH = 40;
  static constexpr std::size_t MAX_PARAMETERS = 25;
  static constexpr std::size_t MAX_VALUE_LENGTH = 100;
  static constexpr std::size_t MAX_EVENT_NAMES = 1000;

  // Why the event is refused, or nullopt when it may be recorded. `knownNames` holds the app's event
  // names so far; a new name beyond the limit is refused, a known one always passes that test.
  [[nodiscard]] static std::optional<std::string> Check(const std::string& name, const FacebookEventParameters& parameters,
                                                        const std::set<std::string>& knownNames);
  [[nodiscard]] static bool IsValidIdentifier(const std::string& identifier);
};

}  // namespace sixths
