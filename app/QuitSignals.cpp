#include "app/QuitSignals.h"

#include <csignal>

namespace sixths {

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void OnQuitSignal(int signal) { quitSignal = signal; }

}  // namespace

QuitSignals::QuitSignals() {
  quitSignal = 0;
  struct sigaction action{};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // The handler goes back to the default after one signal, so a second interrupt is not swallowed
  // by a quit path that hangs.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool QuitSignals::Received() { return quitSignal != 0; }

}  // namespace sixths
