// A program started by a benchmark: its standard output read through a pipe, its standard error
// dropped, optionally pinned to a set of processors before exec, its peak memory taken from the
// kernel's accounting when it is reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sixths::bench {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Forks and execs `program`; `cpus` (empty: any) is the processor set the child runs on.
  // False when the pipe or the fork failed.
  bool Start(const std::filesystem::path& program, const std::vector<std::string>& args, const std::vector<int>& cpus = {});
  // Reads the output until a line starts with `prefix`; false when the output ended first.
  bool WaitForLine(const std::string& prefix);
  // SIGTERM (the quit path, as a closed window), then reaps it.
  void Stop();
  // Waits for the program to end by itself; its exit status, -1 when it did not exit normally.
  int Wait();

  [[nodiscard]] Clock::time_point started() const { return started_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // The largest resident size of the reaped program (ru_maxrss), in KiB; -1 before it is reaped.
  [[nodiscard]] long peakKiB() const { return peakKiB_; }

 private:
  int Reap();

  pid_t pid_ = -1;
  int out_ = -1;
  long peakKiB_ = -1;
  Clock::time_point started_{};
};

// The directory of the running benchmark binary, where sixths and bare_window are built too.
std::filesystem::path BinaryDirectory();
// The processors the side-by-side figures run on: SIXTHS_BENCH_CPUS ("2,3") if set, else the last
// two this process may use.
std::vector<int> BenchCpus();
double Median(std::vector<double> values);

}  // namespace sixths::bench
