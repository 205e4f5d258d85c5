// The command line of sixths-devserver: reads the flags into a configured DevServer and explains
// them in --help. Kept in the library so that the flags are tested like the rest of the server.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "tools/devserver/DevServer.h"

namespace sixths {

class DevServerCommandLine {
 public:
  static constexpr int DEFAULT_PORT = 8470;

  struct Options {
    bool help = false;
    int port = DEFAULT_PORT;
    bool echo = true;
  };

  // Applies every flag of `args` (without the program name) to `server`; fails with a message that
  // names the flag at fault. Files named by flags are read here.
  [[nodiscard]] static Result<Options> Apply(const std::vector<std::string>& args, DevServer& server);
  [[nodiscard]] static std::string Usage();
};

}  // namespace sixths
