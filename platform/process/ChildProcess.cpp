/*
 * Starts a program with posix_spawnp and owns its process id until the child is waited for or
 * handed to ProcessReaper. The id is the object's whole state: below 0 it owns nothing, which is
 * how Wait(), Detach() and being moved from leave it. Output and working directory are set up as
 * file actions, carried out in the child before the program runs.
 */
#include "platform/process/ChildProcess.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/process/ProcessReaper.h"

extern char** environ;

namespace sixths {

namespace {

// The shell's convention: a child ended by signal 9 is reported as 137.
constexpr int SIGNAL_EXIT_BASE = 128;

// Owns a posix_spawn attribute object for the length of one start.
class FileActions {
 public:
  FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    // Only an object that was initialised may be destroyed.
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  [[nodiscard]] bool Ok() const { return ok_; }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

Result<ChildProcess> ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::filesystem::path& workingDirectory, Output output) {
  if (program.empty()) return Error{"cannot start a program with an empty name"};
  FileActions actions;
  if (!actions.Ok()) return Error{fmt::format("cannot start {}: out of memory", program)};
  // Only standard output is discarded; standard error stays the one inherited from this process.
  if (output == Output::Discard &&
      ::posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
    return Error{fmt::format("cannot start {}: out of memory", program)};
  }
  if (!workingDirectory.empty() &&
      ::posix_spawn_file_actions_addchdir_np(actions.Get(), workingDirectory.c_str()) != 0) {
    return Error{fmt::format("cannot start {}: out of memory", program)};
  }

  std::vector<char*> argv;
  // Two more than the arguments: the program's name in front and the null pointer that ends the
  // list.
  argv.reserve(arguments.size() + 2);
  // The pointers borrow from program and arguments, which outlive the call. The cast only fits the
  // C signature; posix_spawnp does not write to the strings.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // The C library reports a failed chdir or exec of the child here, before returning.
  const int error = ::posix_spawnp(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), environ);
  // posix_spawnp returns the error number instead of setting errno.
  if (error != 0) {
    return Error{fmt::format("cannot start {} in {}: {}", program, workingDirectory.string(), std::strerror(error))};
  }
  return ChildProcess(pid);
}

// The source must give up the id, or both destructors would hand the same child to the reaper.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // Hands over the child held so far before its id is overwritten and lost.
    Detach();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Detach(); }

Result<int> ChildProcess::Wait() {
  if (pid_ < 0) return Error{"no child process to wait for"};
  int status = 0;
  pid_t result = -1;
  do {
    // A signal handled by this process can interrupt the wait, which is then simply repeated.
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  const pid_t pid = pid_;
  // Cleared on failure too, so a second Wait() returns an error and the destructor hands nothing
  // over. Once a child is reaped, the system may give its id to another process.
  pid_ = -1;
  if (result < 0) return Error{fmt::format("cannot wait for process {}: {}", pid, std::strerror(errno))};
  // WEXITSTATUS has a meaning only after a normal exit, so an end by signal is tested first.
  if (WIFSIGNALED(status)) return SIGNAL_EXIT_BASE + WTERMSIG(status);
  return WEXITSTATUS(status);
}

void ChildProcess::Detach() {
  if (pid_ < 0) return;
  ProcessReaper::Instance().Adopt(pid_);
  pid_ = -1;
}

}  // namespace sixths
