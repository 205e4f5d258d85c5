// sixths-devserver: the development server as a program of its own, for playing against a server
// whose replies the user sets (errors, delays, throttling, own configuration templates).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/DevServerCommandLine.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  sixths::DevServer server;
  auto options = sixths::DevServerCommandLine::Apply(args, server);
  if (!options) {
    std::fprintf(stderr, "sixths-devserver: %s\n", options.ErrorMessage().c_str());
    return 2;
  }
  if (options.Value().help) {
    std::fputs(sixths::DevServerCommandLine::Usage().c_str(), stdout);
    return 0;
  }

  // Block the stop signals here so that the server's threads inherit the mask and sigwait gets them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const auto port = server.Start(options.Value().port);
  if (!port) {
    std::fprintf(stderr, "sixths-devserver: %s\n", port.ErrorMessage().c_str());
    return 1;
  }
  std::printf("sixths-devserver listening on %s\n", server.BaseUrl().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  std::printf("sixths-devserver stopped\n");
  return 0;
}
