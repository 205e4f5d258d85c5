/*
 * Starts the program with its output sent to two temporary files, waits for it, then reads them
 * back. With files instead of pipes, a child that prints a lot cannot block on a full pipe.
 */
#include "SixthsProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/TempDirectory.h"

namespace sixths {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessOutcome RunSixths(const std::vector<std::string>& args) {
  const TempDirectory capture;
  const auto outFile = capture.Path() / "out";
  const auto errFile = capture.Path() / "err";
  const std::string program = std::string(SIXTHS_BIN_DIR) + "/sixths";
  std::vector<char*> argv;
  // argv only points into program and args, so both must stay alive until execv; the closing null
  // pointer marks its end.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers copied from the test process; 126 means the
    // redirection failed, 127 that execv did.
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProcessOutcome outcome;
  int status = 0;
  // A failed fork or a death by signal leaves exitCode at -1.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.out = ReadAll(outFile);
  outcome.err = ReadAll(errFile);
  return outcome;
}

}  // namespace sixths
