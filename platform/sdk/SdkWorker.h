// A background thread that runs the jobs of the SDK stand-ins in the order they were posted, the way
// the real SDKs complete their tasks on threads of their own. The Firebase stand-ins share one; jobs
// must not touch the engine (results reach the main thread through atomic flags or a dispatcher).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sixths {

class SdkWorker {
 public:
  using Job = std::function<void()>;

  // `name` is the thread's name (at most 15 characters show in debuggers).
  explicit SdkWorker(std::string name);
  // Finishes the running job and drops the ones not started. A job may hold the last reference to
  // its own worker (or to a service owning it): the thread then ends after that job, on its own.
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  // Queues a job; may be called from any thread, including a job of this worker.
  void Post(Job job);
  // Sleeps on the worker for up to `duration`, returning early (false) when the worker is stopping.
  // For jobs that simulate latency.
  bool Sleep(std::chrono::milliseconds duration);
  [[nodiscard]] bool Stopping() const { return state_->stopping.load(); }
  // True on the worker's own thread.
  [[nodiscard]] bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Blocks until every job posted before the call has run. From a job of this worker (a service's
  // destructor run by one), it runs those jobs there and then, in order.
  void Drain();
  // Jobs posted and not yet finished.
  [[nodiscard]] bool Busy();
  // Waits until no job is queued or running, or `limit` passes; returns whether the worker is idle.
  bool WaitIdle(std::chrono::microseconds limit);

 private:
  // What the thread shares with the object: it outlives the object when a job destroys the worker.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopping{false};
    std::uint64_t posted = 0;
    std::uint64_t finished = 0;
    // Jobs that a Drain on the worker ran inside the current job; only the worker's thread touches it.
    std::uint64_t nestedFinished = 0;
    std::condition_variable finishedChanged;
  };

  static void Run(const std::shared_ptr<State>& state);
  // Runs one queued job on the worker's thread (`nested`: inside another job); false when none is left
  // or the worker is stopping.
  static bool RunNext(State& state, bool nested);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace sixths
