// What a run shows while it plays: on a terminal, one line redrawn in place (a bar, players done, the
// rate and the time left); elsewhere (a log, CI) a plain line every ten seconds.
#pragma once

#include <chrono>
#include <cstdio>

namespace sixths::sim {

class Progress {
 public:
  // toTerminal: redraw one line in place; otherwise print a line every PLAIN_INTERVAL.
  Progress(std::FILE* out, int total, bool toTerminal);
  // Counts finished players (failed ones included) and redraws when it is time to.
  void Update(int done, int failed);
  // The last state, whatever the interval, ending the redrawn line.
  void Finish();

  [[nodiscard]] double ElapsedSeconds() const;

 private:
  void Draw();

  std::FILE* out_;
  int total_;
  bool toTerminal_;
  int done_ = 0;
  int failed_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace sixths::sim
