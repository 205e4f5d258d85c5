// `sixths prefs list|get|set|delete`: inspects and edits the preferences file of a data directory,
// the same file the game uses, so that a user or a test can look at or seed a profile.
#pragma once

#include <cstdio>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/Options.h"

namespace sixths {

class PrefsTool {
 public:
  static constexpr int EXIT_OK = 0;
  static constexpr int EXIT_NOT_FOUND = 1;
  static constexpr int EXIT_ERROR = CommandLine::EXIT_USAGE;

  // Runs command on the store in dataDirectory; results go to out, messages to err. Returns the
  // exit status: EXIT_NOT_FOUND when get or delete finds no such key, EXIT_ERROR when the file
  // cannot be used or a value does not fit the kind asked for.
  [[nodiscard]] static int Run(const PrefsCommand& command, const std::filesystem::path& dataDirectory,
                               std::FILE* out, std::FILE* err);

  // The value's text as list and get print it (floats in NumberText form, texts as they are).
  [[nodiscard]] static std::string ValueText(const PrefValue& value);
  // The value for `set`: of the given kind, or inferred (int, else finite float, else string).
  [[nodiscard]] static Result<PrefValue> ValueFor(std::string_view text, std::optional<PrefKind> kind);
};

}  // namespace sixths
