// The analytics service's limits on event and parameter names and values, applied to one event: what
// survives, and each violation with the service's error code. DesktopFirebaseAnalytics applies them
// before storing an event and records every violation; nothing is dropped without a record.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/IFirebaseAnalytics.h"

namespace sixths {

class AnalyticsRules {
 public:
  static constexpr std::size_t MAX_EVENT_NAME_LENGTH = 40;
  static constexpr std::size_t MAX_PARAMETER_NAME_LENGTH = 40;
  static constexpr std::size_t MAX_TEXT_VALUE_LENGTH = 100;
  static constexpr std::size_t MAX_PARAMETERS = 25;
  static constexpr std::size_t MAX_EVENT_NAMES = 500;

  // The service's error codes.
  static constexpr int ERROR_BAD_EVENT_NAME = 2;
  static constexpr int ERROR_BAD_PARAMETER_NAME = 3;
  static constexpr int ERROR_VALUE_TOO_LONG = 4;
  static constexpr int ERROR_TOO_MANY_PARAMETERS = 5;
  static constexpr int ERROR_TOO_MANY_EVENT_NAMES = 8;
  static constexpr int ERROR_RESERVED_EVENT_NAME = 13;
  static constexpr int ERROR_RESERVED_PARAMETER_NAME = 14;

  struct Violation {
    int code;
    // The event or parameter name at fault.
    std::string value;
    // What happened, for the log: "bad event name; the event is dropped".
    std::string what;
  };

  struct Outcome {
    // The event as stored, or nullopt when it is dropped.
    std::optional<std::vector<AnalyticsParameter>> parameters;
    std::vector<Violation> violations;
  };

  // Checks one event. `knownNames` is the installation's set of event names so far; an accepted
  // event's new name joins it.
  [[nodiscard]] static Outcome Apply(const std::string& name, std::vector<AnalyticsParameter> parameters,
                                     std::set<std::string>& knownNames);

  // 1 to 40 letters, digits and underscores, starting with a letter.
  [[nodiscard]] static bool IsValidName(const std::string& name, std::size_t maxLength);
  // Starts with "firebase_", "google_" or "ga_".
  [[nodiscard]] static bool IsReserved(const std::string& name);
};

}  // namespace sixths
