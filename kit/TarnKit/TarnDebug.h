// The kit's switchable debug log. Kit components (the ad placements among them) write their debug
// lines through it; with the switch off, as it ships, it writes nothing.
#pragma once

#include <string_view>

namespace sixths::TarnKit {

class TarnDebug {
 public:
  static constexpr bool isLog = false;
  static constexpr std::string_view PREFIX = "### [DEBUG]: ";

  // With isLog on, each writes PREFIX + msg: Log and LogWarning as normal lines, LogError as an error line.
  static void Log(std::string_view msg);
  static void LogWarning(std::string_view msg);
  static void LogError(std::string_view msg);
};

}  // namespace sixths::TarnKit
