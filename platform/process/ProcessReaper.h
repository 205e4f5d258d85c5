// Collects the exit status of child processes that nobody waits for, so that they never linger as
// zombies. One background thread sleeps on a descriptor per child (pidfd) and reaps each as it ends;
// ChildProcess hands its child here when the caller does not wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace sixths {

class ProcessReaper {
 public:
  static ProcessReaper& Instance();

  // Takes over a started child of this process; it is reaped as soon as it exits.
  void Adopt(pid_t pid);

  // Children adopted and not yet reaped.
  [[nodiscard]] std::size_t Pending() const;
  // Blocks until every adopted child has been reaped or the timeout passes; true when none is left.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

  ~ProcessReaper();
  ProcessReaper(const ProcessReaper&) = delete;
  ProcessReaper& operator=(const ProcessReaper&) = delete;

 private:
  struct Child {
    pid_t pid;
    int pidfd;
  };

  ProcessReaper();
  void Run();
  void Wake();
  // Reaps a child whose pidfd cannot be opened, at the cost of blocking a short-lived thread on it.
  static void ReapOnOwnThread(pid_t pid);

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Child> children_;
  bool stopping_ = false;
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace sixths
