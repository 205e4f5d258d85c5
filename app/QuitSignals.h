// Turns SIGINT and SIGTERM into a quit request that the main loop sees between frames, so an
// interrupted game goes through the same quit path as Application::Quit (the quit notice, then the
// preferences saved). A second signal of the same kind ends the process at once, as usual.
#pragma once

#include <signal.h>

namespace sixths {

class QuitSignals {
 public:
  // Installs the handlers; the destructor puts the previous ones back.
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // True once either signal arrived since the handlers were installed.
  [[nodiscard]] static bool Received();

 private:
  struct sigaction previousInterrupt_{};
  struct sigaction previousTerminate_{};
};

}  // namespace sixths
