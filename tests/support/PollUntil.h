// Waits for work that finishes on another thread (an HTTP transfer, a worker task): calls `step` and
// tests `done` until it holds or the limit passes. The limit only guards against a hang; tests never
// depend on how long the wait takes.
#pragma once

#include <chrono>
#include <thread>

namespace sixths::test {

inline constexpr std::chrono::seconds POLL_LIMIT{20};

template <typename Step, typename Done>
bool PollUntil(Step&& step, Done&& done, std::chrono::milliseconds limit = POLL_LIMIT) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace sixths::test
