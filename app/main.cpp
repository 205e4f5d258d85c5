// sixths: parses the command line and hands over to App.
#include <fmt/format.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/engine/StartupTrace.h"

int main(int argc, char** argv) {
  auto options = sixths::CommandLine::Parse(argc, argv);
  if (!options) {
    fmt::print(stderr, "sixths: {}\n", options.ErrorMessage());
    return sixths::CommandLine::EXIT_USAGE;
  }
  if (options.Value().traceStartup) sixths::StartupTrace::Enable();
  if (options.Value().help) {
    fmt::print("{}", sixths::CommandLine::HelpText());
    return 0;
  }
  return sixths::App(std::move(options).Value()).Run();
}
