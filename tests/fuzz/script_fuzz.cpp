// Feeds arbitrary text to the script loader with the game's and the popups' commands registered: it
// must never crash; a refused script names a line of the text, and an accepted one has a finite,
// non-negative length. Nothing is run: the commands' actions need a scene.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/GameScriptCommands.h"
#include "app/PopupScriptCommands.h"
#include "app/ScriptRunner.h"
#include "platform/sdk/DesktopNativePopups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ScriptRunner runner;
  GameScriptCommands::Register(runner);
  PopupScriptCommands::Register(runner, DesktopNativePopups::Shared());
  const auto error = runner.Load(text);
  if (error) {
    if (error->line < 1 || error->message.empty()) std::abort();
    (void)ScriptRunner::Describe("script.txt", *error);
    return 0;
  }
  if (!std::isfinite(runner.Duration()) || runner.Duration() < 0.0) std::abort();
  return 0;
}
