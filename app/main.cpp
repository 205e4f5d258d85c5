// sixths: parses the command line and hands over to App.
#include <fmt/format.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/SimulatorLauncher.h"
#include "kit/core/ReflectionHelper.h"
#include "platform/engine/StartupTrace.h"

int main(int argc, char** argv) {
  auto options = sixths::CommandLine::Parse(argc, argv);
  if (!options) {
    fmt::print(stderr, "sixths: {}\n", options.ErrorMessage());
    return sixths::CommandLine::EXIT_USAGE;
  }
  if (const auto& simulate = options.Value().simulate) return sixths::ExecSimulator(*simulate);
  if (options.Value().traceStartup) sixths::StartupTrace::Enable();
  if (options.Value().help) {
    fmt::print("{}", sixths::CommandLine::HelpText());
    return 0;
  }
  if (const auto& name = options.Value().findClass) {
    // Asks the linked binary itself, so a class whose registration the linker dropped shows here.
    const sixths::TypeInfo* found = sixths::ReflectionHelper::FindClass(*name);
    if (found == nullptr) {
      fmt::print(stderr, "sixths: no class is registered under the name '{}'\n", *name);
      return 1;
    }
    fmt::print("{}\n", found->fullName);
    return 0;
  }
  return sixths::App(std::move(options).Value()).Run();
}
