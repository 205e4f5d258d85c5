/*
 * Reaps adopted children on one background thread that polls a pidfd per child plus an eventfd.
 * Adopt appends to the shared list under the mutex and writes the eventfd, so a sleeping poll
 * returns and the thread rebuilds its descriptor set. The thread removes each child it has reaped
 * and signals the idle condition once the list is empty. When a descriptor cannot be had, the
 * child gets a blocking thread of its own instead.
 */
#include "platform/process/ProcessReaper.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Debug.h"

namespace sixths {

namespace {

// Called through syscall(): the C library's own wrapper is declared without C linkage in this
// release's header.
int OpenPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

ProcessReaper& ProcessReaper::Instance() {
  static ProcessReaper reaper;
  return reaper;
}

ProcessReaper::ProcessReaper() {
  // Non-blocking, so neither the write in Wake nor the read in Run can stall its thread.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) Debug::LogError("ProcessReaper: cannot create its wake-up descriptor");
}

ProcessReaper::~ProcessReaper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The flag must be set before this wake-up: Run looks at it only at the top of its loop, after
  // poll has returned.
  Wake();
  // Joined before any descriptor is closed, because Run polls them and closes those of reaped
  // children itself.
  if (thread_.joinable()) thread_.join();
  // Children still running at exit pass to the system's init process, which reaps them.
  for (const Child& child : children_) ::close(child.pidfd);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ProcessReaper::Adopt(pid_t pid) {
  const int pidfd = OpenPidfd(pid);
  if (pidfd < 0 || wakeFd_ < 0) {
    if (pidfd >= 0) ::close(pidfd);
    ReapOnOwnThread(pid);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    children_.push_back({pid, pidfd});
    // The thread starts with the first adopted child. Doing it under the lock keeps two
    // simultaneous first calls from both starting one.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  // A child that exited before this point is not missed: it stays a zombie until waited for, and
  // its pidfd polls readable at once.
  Wake();
}

std::size_t ProcessReaper::Pending() const {
  std::lock_guard lock(mutex_);
  return children_.size();
}

bool ProcessReaper::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return children_.empty(); });
}

void ProcessReaper::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter already means "wake up", so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

// Copies the descriptors and pids under the lock, then polls without it, so Adopt and Pending are
// not held up while the thread sleeps.
void ProcessReaper::Run() {
  std::vector<pollfd> fds;
  std::vector<pid_t> pids;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
      // Slot 0 is the wake-up descriptor; the placeholder pid keeps both vectors index-aligned,
      // and the reaping loop starts at 1.
      pids.assign(1, 0);
      for (const Child& child : children_) {
        fds.push_back(pollfd{child.pidfd, POLLIN, 0});
        pids.push_back(child.pid);
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Debug::LogError("ProcessReaper: poll failed; remaining children are reaped at exit");
      return;
    }
    if (fds[0].revents != 0) {
      std::uint64_t count = 0;
      // Reading sets the counter back to zero; otherwise every later poll would return
      // immediately.
      [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
    }
    std::vector<pid_t> reaped;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      int status = 0;
      // With WNOHANG a child that has not ended gives 0 and simply stays in the list for the next
      // round.
      const pid_t result = ::waitpid(pids[i], &status, WNOHANG);
      // ECHILD: someone else reaped it already; either way it is gone.
      if (result == pids[i] || (result < 0 && errno == ECHILD)) reaped.push_back(pids[i]);
    }
    if (reaped.empty()) continue;
    std::lock_guard lock(mutex_);
    for (const pid_t pid : reaped) {
      // Looked up by pid rather than by index, since the list is shared and Adopt may have added
      // to it during the poll.
      for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->pid == pid) {
          ::close(it->pidfd);
          children_.erase(it);
          break;
        }
      }
    }
    if (children_.empty()) idle_.notify_all();
  }
}

// The thread captures only the pid and touches no member, so it may outlive the reaper. The loop
// repeats the wait when a signal interrupts it.
void ProcessReaper::ReapOnOwnThread(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace sixths
