// A program started directly (no shell) with an argument vector and a working directory. The kit's
// process runner uses it; a caller either waits for the exit or lets the process run on, in which
// case ProcessReaper collects it so that no zombie is left behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/engine/Result.h"

namespace sixths {

class ChildProcess {
 public:
  enum class Output {
    Inherit,  // the child writes to this process's standard output
    Discard,  // the child's standard output goes nowhere; it can never block on a full pipe
  };

  // Starts `program` (searched on PATH when it has no "/") with `arguments` (not counting the
  // program itself) in `workingDirectory`. Fails when the directory or the program cannot be used.
  [[nodiscard]] static Result<ChildProcess> Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::filesystem::path& workingDirectory,
                                                  Output output);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child that was neither waited for nor detached is detached.
  ~ChildProcess();

  // Blocks until the child exits. Returns its exit code, or 128 + the signal that ended it.
  [[nodiscard]] Result<int> Wait();
  // Hands the child to ProcessReaper and returns at once.
  void Detach();

  [[nodiscard]] pid_t Pid() const { return pid_; }

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

}  // namespace sixths
