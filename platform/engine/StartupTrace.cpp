/*
 * Prints start-up timing lines to stderr, each with the time since a shared origin and the share
 * since the previous line. Enable sets the origin, back-dated to the process's start when the
 * kernel gives it, and prints the first line. Mark and Finish then add lines through the same
 * printer, and Finish also switches printing off. One mutex guards the origin, the last mark and
 * the output, while an atomic flag lets calls made when the trace is off return without locking.
 */
#include "platform/engine/StartupTrace.h"

#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace sixths {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> enabled{false};
std::mutex lineLock;
// Set under lineLock once enabled: the time origin (exec, when known) and the end of the last step.
Clock::time_point origin;
Clock::time_point lastMark;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMilliseconds() {
  timespec cpu{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0) return 0;
  return static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
}

// The caller holds lineLock. The next step is counted from now, taken before printing, so the cost
// of this print falls into that step.
void PrintLocked(std::string_view step, Clock::time_point now) {
  fmt::print(stderr, "startup: {:8.2f} ms {:+8.2f} ms  {}\n", Milliseconds(now - origin), Milliseconds(now - lastMark), step);
  std::fflush(stderr);
  lastMark = now;
}

}  // namespace

double StartupTrace::MillisecondsSinceExec() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot; CLOCK_BOOTTIME counts
  // from the same moment.
  std::ifstream stat("/proc/self/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // The process name sits in parentheses and may itself hold spaces or ')', so fields are counted
  // from the last one.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  // After the name come the state (field 3) and so on; the start time is the 20th after it.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) startTicks = std::stoull(field);
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec boot{};
  // startTicks is still 0 when the line had too few fields.
  if (startTicks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
  const double nowMs = static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
  // With 100 ticks per second, a start at tick 250 is 2500 ms after boot; at 2512 ms the result is
  // 12.
  return nowMs - static_cast<double>(startTicks) * 1e3 / static_cast<double>(ticksPerSecond);
}

void StartupTrace::Enable() {
  const std::lock_guard lock(lineLock);
  if (enabled.load(std::memory_order_relaxed)) return;
  const Clock::time_point now = Clock::now();
  const double sinceExec = MillisecondsSinceExec();
  // Only a duration crosses from the boot clock to the steady clock, as their zero points may
  // differ. Without a usable start time the origin is now, and the first line shows 0.00 ms.
  origin = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(sinceExec > 0 ? sinceExec : 0));
  lastMark = origin;
  fmt::print(stderr, "startup: times since the process started (to a clock tick), then the step's own time\n");
  PrintLocked(fmt::format("libraries loaded and the command line read ({:.1f} ms of CPU so far)", CpuMilliseconds()), now);
  enabled.store(true, std::memory_order_release);
}

bool StartupTrace::Enabled() { return enabled.load(std::memory_order_relaxed); }

void StartupTrace::Mark(std::string_view step) {
  if (!enabled.load(std::memory_order_acquire)) return;
  const std::lock_guard lock(lineLock);
  // Finish may have ended the trace while this thread waited for the lock.
  if (!enabled.load(std::memory_order_relaxed)) return;
  // Reading the clock under the lock keeps lines in time order, so no step gets a negative share.
  PrintLocked(step, Clock::now());
}

void StartupTrace::Finish(std::string_view step) {
  if (!enabled.load(std::memory_order_acquire)) return;
  const std::lock_guard lock(lineLock);
  if (!enabled.load(std::memory_order_relaxed)) return;
  PrintLocked(step, Clock::now());
  enabled.store(false, std::memory_order_relaxed);
}

}  // namespace sixths
