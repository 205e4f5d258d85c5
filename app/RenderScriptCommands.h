// The script commands of the window: `screenshot FILE` (a PNG of the frame being drawn) and
// `tap X Y` (a press and release at output pixel X, Y, through the same routing as the mouse). A
// screenshot in a headless run is refused when the script loads, with a message that says why.
// Screenshots are written off the main thread; each is logged once it is on disk, and Finish waits
// for the rest and reports any that failed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/render/IRenderBackend.h"
#include "platform/render/WindowInput.h"

namespace sixths {

class RenderScriptCommands {
 public:
  static constexpr const char* SCREENSHOT = "screenshot";
  static constexpr const char* TAP = "tap";

  // The backend and input must outlive the runner's commands.
  RenderScriptCommands(IRenderBackend& backend, WindowInput& input) : backend_(backend), input_(input) {}

  void Register(ScriptRunner& runner);
  // Waits for every screenshot taken so far; returns one message per file that could not be written.
  [[nodiscard]] std::vector<std::string> Finish();
  [[nodiscard]] std::size_t ScreenshotsTaken() const { return pending_.size() + finished_; }

 private:
  // Logs "Screenshot: FILE" for each file written so far, in the order they were asked for.
  void ReportWritten();

  IRenderBackend& backend_;
  WindowInput& input_;
  std::vector<std::pair<std::string, ScreenshotResult>> pending_;
  std::size_t finished_ = 0;
};

}  // namespace sixths
