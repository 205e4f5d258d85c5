// Runs the real sixths binary of this build with arguments and collects its exit status and output,
// for the tests of the command line as a user sees it.
#pragma once

#include <string>
#include <vector>

namespace sixths {

struct ProcessOutcome {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Arguments exclude the program name. Waits for the process to end; the standard input is empty.
ProcessOutcome RunSixths(const std::vector<std::string>& args);

}  // namespace sixths
