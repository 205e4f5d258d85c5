// Runs an operating-system program for kit code: either directly with an argument vector
// (RunCommand) or a command line through the system shell (RunCMD, whose text is the command to
// run). Part of the kit's public surface; nothing in the game calls it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths::TarnKit {

class CMDHelper {
 public:
  // The desktop counterpart of the command interpreter that RunCMD hands its text to.
  static constexpr const char* SHELL = "/bin/sh";
  static constexpr const char* SHELL_COMMAND_FLAG = "-c";

  // Logs "Execute " + exePath + " " + the arguments, then starts exePath directly (no shell) with
  // `param` as its arguments, in the application's data directory, its standard output discarded.
  // With a callback or isWait it blocks until the program exits, logs "Running command done!" and
  // calls the callback; otherwise it returns at once and the exit is collected in the background.
  // isSilent has no effect here: desktop programs started this way open no console window.
  // A program that cannot be started is an error; the callback is not called then.
  static Result<void> RunCommand(const std::string& exePath, const std::vector<std::string>& param,
                                 const std::function<void()>& callback, bool isSilent, bool isWait);

  // RunCommand of SHELL with the arguments SHELL_COMMAND_FLAG and `param`.
  static Result<void> RunCMD(const std::string& param, const std::function<void()>& callback, bool isSilent,
                             bool isWait);
};

}  // namespace sixths::TarnKit
