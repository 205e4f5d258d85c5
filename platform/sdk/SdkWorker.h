// A background thread that runs the jobs of the SDK stand-ins in the order they were posted, the way
// the real SDKs complete their tasks on threads of their own. The Firebase stand-ins share one; jobs
// must not touch the engine (results reach the main thread through atomic flags or a dispatcher).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sixths {

class SdkWorker {
 public:
  using Job = std::function<void()>;

  // `name` is the thread's name (at most 15 characters show in debuggers).
  explicit SdkWorker(std::string name);
  // Finishes the running job and drops the ones not started.
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  // Queues a job; may be called from any thread, including a job of this worker.
  void Post(Job job);
  // Sleeps on the worker for up to `duration`, returning early (false) when the worker is stopping.
  // For jobs that simulate latency.
  bool Sleep(std::chrono::milliseconds duration);
  [[nodiscard]] bool Stopping() const { return stopping_.load(); }
  // True on the worker's own thread.
  [[nodiscard]] bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Blocks until every job posted before the call has run (never call it from a job); for tests.
  void Drain();
  // Jobs posted and not yet finished.
  [[nodiscard]] bool Busy();
  // Waits until no job is queued or running, or `limit` passes; returns whether the worker is idle.
  bool WaitIdle(std::chrono::microseconds limit);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> stopping_{false};
  std::uint64_t posted_ = 0;
  std::uint64_t finished_ = 0;
  std::condition_variable finishedChanged_;
  std::thread thread_;
};

}  // namespace sixths
