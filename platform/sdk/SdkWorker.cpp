#include "platform/sdk/SdkWorker.h"

#include <pthread.h>

#include <utility>

namespace sixths {

SdkWorker::SdkWorker(std::string name) : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_, name = std::move(name)] {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    Run(state);
  });
}

SdkWorker::~SdkWorker() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->finishedChanged.notify_all();
  // Destroyed by one of its own jobs: joining would wait for itself. The thread holds the state and
  // ends when that job returns.
  if (OnWorkerThread()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void SdkWorker::Post(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    ++state_->posted;
  }
  state_->wake.notify_all();
}

bool SdkWorker::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(state_->mutex);
  return !state_->wake.wait_for(lock, duration, [this] { return state_->stopping.load(); });
}

void SdkWorker::Drain() {
  if (OnWorkerThread()) {
    // The jobs before this one's end are the queued ones; waiting for them here would wait forever.
    while (RunNext(*state_, /*nested=*/true)) {
    }
    return;
  }
  std::unique_lock lock(state_->mutex);
  const std::uint64_t target = state_->posted;
  state_->finishedChanged.wait(lock, [&] { return state_->finished >= target || state_->stopping.load(); });
}

bool SdkWorker::Busy() {
  std::lock_guard lock(state_->mutex);
  return state_->finished < state_->posted;
}

bool SdkWorker::WaitIdle(std::chrono::microseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->finishedChanged.wait_for(
      lock, limit, [this] { return state_->finished >= state_->posted || state_->stopping.load(); });
}

bool SdkWorker::RunNext(State& state, bool nested) {
  Job job;
  {
    std::lock_guard lock(state.mutex);
    if (state.stopping || state.jobs.empty()) return false;
    job = std::move(state.jobs.front());
    state.jobs.pop_front();
  }
  if (job) job();
  // The job (and what it holds, possibly this worker's owner) goes before the count moves on.
  job = nullptr;
  // Jobs run inside another one count as finished with it, so that the count keeps meaning "the first
  // N jobs posted have run" for a Drain waiting on another thread.
  if (nested) {
    ++state.nestedFinished;
    return true;
  }
  {
    std::lock_guard lock(state.mutex);
    state.finished += 1 + std::exchange(state.nestedFinished, 0);
  }
  state.finishedChanged.notify_all();
  return true;
}

void SdkWorker::Run(const std::shared_ptr<State>& state) {
  for (;;) {
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping.load() || !state->jobs.empty(); });
      if (state->stopping) {
        state->finishedChanged.notify_all();
        return;
      }
    }
    RunNext(*state, /*nested=*/false);
  }
}

}  // namespace sixths
