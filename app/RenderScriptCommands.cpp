#include "app/RenderScriptCommands.h"

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"

namespace sixths {
namespace {
// Taps further out than this are mistakes, not positions on any screen.
constexpr double MAX_COORDINATE = 100000.0;
// How long Finish waits for a PNG still being written.
constexpr std::chrono::seconds WRITE_WAIT{30};
}  // namespace

void RenderScriptCommands::Register(ScriptRunner& runner) {
  runner.Register(SCREENSHOT, [this](const ScriptRunner::Arguments& args) {
    if (args.rest.empty()) return ScriptRunner::Parsed::Error("screenshot needs a file name");
    if (backend_.IsHeadless()) {
      return ScriptRunner::Parsed::Error(
          "screenshot needs a window, but sixths is running with --headless (run it without --headless, "
          "under xvfb-run when there is no display)");
    }
    return ScriptRunner::Parsed::Run([this, path = args.rest] {
      ReportWritten();
      // Named in the log once the file is on disk, never before: a write that fails is reported
      // by Finish instead.
      pending_.emplace_back(path, backend_.RequestScreenshot(path));
    });
  });
  runner.Register(TAP, [this](const ScriptRunner::Arguments& args) {
    const auto usage = [] {
      return ScriptRunner::Parsed::Error("tap needs two pixel positions X Y, 0 or more, from the top left");
    };
    if (args.words.size() != 2) return usage();
    const std::optional<double> x = ScriptRunner::ParseSeconds(args.words[0]);
    const std::optional<double> y = ScriptRunner::ParseSeconds(args.words[1]);
    if (!x || !y) return usage();
    const double px = x.value();
    const double py = y.value();
    if (px > MAX_COORDINATE || py > MAX_COORDINATE) return usage();
    return ScriptRunner::Parsed::Run([this, point = PixelPoint{static_cast<float>(px), static_cast<float>(py)}] {
      ReportWritten();
      // The window's size is known only while the script runs (it may have been resized).
      const PixelSize size = backend_.OutputSize();
      if (point.x >= static_cast<float>(size.width) || point.y >= static_cast<float>(size.height)) {
        Debug::LogError(fmt::format("script: tap {} {}: outside the {}x{} window, so it reaches nothing",
                                    NumberText::ToText(point.x), NumberText::ToText(point.y), size.width, size.height));
      }
      input_.Tap(point);
    });
  });
}

void RenderScriptCommands::ReportWritten() {
  // In request order: a later file written first waits for the earlier ones to be named.
  while (!pending_.empty()) {
    auto& [path, result] = pending_.front();
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // A failed or abandoned write stays for Finish to report.
    try {
      if (!result.get()) return;
    } catch (const std::future_error&) {
      return;
    }
    Debug::Log("Screenshot: " + path);
    pending_.erase(pending_.begin());
    ++finished_;
  }
}

std::vector<std::string> RenderScriptCommands::Finish() {
  std::vector<std::string> failures;
  for (auto& [path, result] : pending_) {
    std::string error;
    try {
      // A request whose frame was never drawn (the window hidden to the end) never completes.
      error = result.wait_for(WRITE_WAIT) == std::future_status::ready
                  ? result.get().ErrorMessage()
                  : "screenshot " + path + " was not taken: no frame was drawn after it was asked for";
    } catch (const std::future_error&) {
      error = "screenshot " + path + " was not taken: the run ended before another frame was drawn";
    }
    if (error.empty()) {
      Debug::Log("Screenshot: " + path);
    } else {
      failures.push_back(error);
    }
    ++finished_;
  }
  pending_.clear();
  return failures;
}

}  // namespace sixths
