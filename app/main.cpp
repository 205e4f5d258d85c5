// sixths: parses the command line and hands over to App.
#include <fmt/format.h>
#include <malloc.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/SimulatorLauncher.h"
#include "kit/core/ReflectionHelper.h"
#include "platform/engine/StartupTrace.h"

// Large blocks (a picture being rasterised, a whole-screen bitmap) come from their own mappings and
// go back to the system when freed. Left to itself, glibc raises this threshold to the largest block
// freed so far, and after one screen-sized picture keeps every later large block in a heap it never
// shrinks: after 20 s on the home screen at 1080 x 2340 that was about 8 MiB resident for nothing.
constexpr int LARGE_BLOCK_BYTES = 256 * 1024;

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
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
