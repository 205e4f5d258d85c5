/*
 * Starts a child process in the application's data directory and either waits for it or lets it
 * go. RunCMD only wraps its text in a shell call and passes it to RunCommand, which does the work.
 * Failures are returned as a Result, and those before the start are logged too.
 */
#include "kit/TarnKit/CMDHelper.h"

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/process/ChildProcess.h"

namespace sixths::TarnKit {

namespace {

// Used for the log line only. Nothing is quoted, so the arguments "a b" and "c" read as a b c,
// while the program still receives two.
std::string JoinArguments(const std::vector<std::string>& param) {
  std::string joined;
  for (const std::string& argument : param) {
    if (!joined.empty()) joined += ' ';
    joined += argument;
  }
  return joined;
}

}  // namespace

Result<void> CMDHelper::RunCommand(const std::string& exePath, const std::vector<std::string>& param,
                                   const std::function<void()>& callback, [[maybe_unused]] bool isSilent,
                                   bool isWait) {
  Debug::Log("Execute " + exePath + " " + JoinArguments(param));
  auto directory = DataDirectory::Ensure();
  if (!directory) {
    Debug::LogError("CMDHelper: " + directory.ErrorMessage());
    return Error{directory.ErrorMessage()};
  }
  auto process = ChildProcess::Start(exePath, param, directory.Value(), ChildProcess::Output::Discard);
  if (!process) {
    Debug::LogError("CMDHelper: " + process.ErrorMessage());
    return Error{process.ErrorMessage()};
  }
  // A callback forces the wait even when isWait is false, because it may run only after the exit.
  if (!callback && !isWait) {
    process.Value().Detach();
    return {};
  }
  auto exit = process.Value().Wait();
  if (!exit) return Error{exit.ErrorMessage()};
  Debug::Log("Running command done!");
  if (callback) callback();
  return {};
}

Result<void> CMDHelper::RunCMD(const std::string& param, const std::function<void()>& callback, bool isSilent,
                               bool isWait) {
  // The whole text travels as one argument, so the shell itself splits words and handles pipes and
  // quotes.
  return RunCommand(SHELL, {SHELL_COMMAND_FLAG, param}, callback, isSilent, isWait);
}

}  // namespace sixths::TarnKit
