/*
 * Finds the simulator next to the running executable and puts it in this process's place with
 * execv.
 */
#include "app/SimulatorLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "app/CommandLine.h"

namespace sixths {

std::filesystem::path SimulatorBinary() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Having no slash, this name is looked for in the current directory, as execv does not search
  // PATH.
  if (ec) return "sixths_simulate";
  return self.parent_path() / "sixths_simulate";
}

int ExecSimulator(const std::vector<std::string>& args) {
  const std::string program = SimulatorBinary().string();
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // A successful execv discards stdio buffers unwritten, so earlier output is flushed first.
  std::fflush(stdout);
  std::fflush(stderr);
  execv(program.c_str(), argv.data());
  // Saved at once, since later calls may change errno.
  const int error = errno;
  fmt::print(stderr, "sixths: cannot run the simulator {}: {}{}\n", program, std::strerror(error),
             error == ENOENT ? " (it is built and installed beside sixths)" : "");
  return CommandLine::EXIT_USAGE;
}

}  // namespace sixths
