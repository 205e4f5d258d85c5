// Opens a web address with the desktop's opener program, the way a phone hands a link to its
// browser. The window build installs it behind Application::OpenURL when the opener exists; headless
// and scripted runs keep only logging the address. The program is started directly (never through a
// shell) with the address as its one argument, and is not waited for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class DesktopUrlOpener {
 public:
  static constexpr const char* PROGRAM = "xdg-open";

  // The opener found in the directories of `searchPath` (a PATH-style list), or nullopt when none
  // of them holds an executable PROGRAM.
  [[nodiscard]] static std::optional<DesktopUrlOpener> Find(std::string_view searchPath);
  // Find over the PATH environment variable.
  [[nodiscard]] static std::optional<DesktopUrlOpener> FindOnPath();

  // Only web addresses ("http://" or "https://" followed by something) are opened: the addresses
  // come from the store page and from downloaded texts, and an opener also takes files and options.
  [[nodiscard]] static bool IsWebAddress(std::string_view url);

  // Starts the opener on `url` and returns at once (the exit is collected in the background). An
  // address that is not a web address, or an opener that cannot be started, is an error.
  [[nodiscard]] Result<void> Open(const std::string& url) const;

  [[nodiscard]] const std::filesystem::path& program() const { return program_; }

 private:
  explicit DesktopUrlOpener(std::filesystem::path program) : program_(std::move(program)) {}
  std::filesystem::path program_;
};

}  // namespace sixths
