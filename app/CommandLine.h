// Turns the program's arguments into Options, or into an error message for the user (exit status
// EXIT_USAGE). Every option is one row of a table in CommandLine.cpp, which also makes --help, so a
// new option is a field in Options and one row.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/Options.h"
#include "platform/engine/Result.h"

namespace sixths {

class CommandLine {
 public:
  // Exit status for bad arguments, unreadable settings and an unusable preferences file.
  static constexpr int EXIT_USAGE = 2;

  // args excludes the program name. Options may come before or after the prefs command; "--" ends
  // the options, and a value such as "-5" after `prefs set KEY` is taken as the value.
  [[nodiscard]] static Result<Options> Parse(std::span<const std::string_view> args);
  [[nodiscard]] static Result<Options> Parse(int argc, const char* const* argv);
  [[nodiscard]] static std::string HelpText();
};

}  // namespace sixths
