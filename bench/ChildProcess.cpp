/*
 * Start forks a child whose standard output feeds a pipe, WaitForLine and Wait read that pipe, and
 * both Stop and Wait end in Reap, which closes it and collects the exit status and peak memory. A
 * pid_ above 0 marks a child not yet reaped, so a second Stop or Wait, or the destructor after
 * either, does nothing to it. The free functions locate the binaries, choose processors and
 * summarise samples.
 */
#include "bench/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace sixths::bench {

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Stop();
}

bool ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::vector<int>& cpus) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const std::string path = program.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  started_ = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    // The affinity mask survives execv, so the program runs pinned from its first instruction.
    if (!cpus.empty()) sched_setaffinity(0, sizeof set, &set);
    dup2(pipeFds[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(pipeFds[0]);
    execv(path.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; a failed exec shows
    // up as status 127 from Wait.
    _exit(127);
  }
  // While the parent held this write end, its reads would never see the end of the output.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  pid_ = child;
  return true;
}

bool ChildProcess::WaitForLine(const std::string& prefix) {
  std::string line;
  char c = 0;
  // Reading single bytes leaves everything after the matched newline in the pipe for the next
  // call.
  while (read(out_, &c, 1) == 1) {
    if (c != '\n') {
      line.push_back(c);
      continue;
    }
    if (line.rfind(prefix, 0) == 0) return true;
    line.clear();
  }
  return false;
}

void ChildProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  Reap();
}

int ChildProcess::Wait() {
  // Read to the end, so that the program never blocks on (or is killed by) a full or closed pipe.
  char buffer[4096];
  while (out_ >= 0 && read(out_, buffer, sizeof buffer) > 0) {
  }
  return Reap();
}

int ChildProcess::Reap() {
  if (pid_ <= 0) return -1;
  if (out_ >= 0) close(out_);  // a child still writing gets EPIPE instead of blocking
  out_ = -1;
  int status = 0;
  rusage usage{};
  const pid_t reaped = wait4(pid_, &status, 0, &usage);
  pid_ = -1;
  if (reaped <= 0) return -1;
  peakKiB_ = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path BinaryDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::vector<int> BenchCpus() {
  std::vector<int> cpus;
  if (const char* set = std::getenv("SIXTHS_BENCH_CPUS"); set != nullptr) {
    std::istringstream list(set);
    for (std::string item; std::getline(list, item, ',');) {
      if (!item.empty()) cpus.push_back(std::atoi(item.c_str()));
    }
    if (!cpus.empty()) return cpus;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
  // Scans downwards but inserts at the front, so the result ascends: with 0 to 7 allowed it is {6,
  // 7}.
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && cpus.size() < 2; --cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.insert(cpus.begin(), cpu);
  }
  return cpus;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace sixths::bench
