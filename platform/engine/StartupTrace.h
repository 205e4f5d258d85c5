// Times the steps from the start of the process to the first frame on screen (`--trace-startup`).
// Each step prints one line to stderr when it ends: milliseconds since the process was started and
// the step's own share, so a start-up regression shows its step in one run. Off, a mark costs one
// relaxed load. Marks may come from any thread; the trace ends at the first frame.
#pragma once

#include <string_view>

namespace sixths {

class StartupTrace {
 public:
  // Starts printing; the first line is the time spent before main (loading the libraries).
  static void Enable();
  [[nodiscard]] static bool Enabled();
  // The step that has just ended.
  static void Mark(std::string_view step);
  // The last step (the first frame is on screen); later marks print nothing.
  static void Finish(std::string_view step);

  // Milliseconds from the process's exec to now, from the kernel's start time of the process
  // (resolution one clock tick, usually 10 ms); negative when it cannot be read.
  [[nodiscard]] static double MillisecondsSinceExec();
};

}  // namespace sixths
