#include "platform/sdk/SdkWorker.h"

#include <pthread.h>

namespace sixths {

SdkWorker::SdkWorker(std::string name) {
  thread_ = std::thread([this, name = std::move(name)] {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    Run();
  });
}

SdkWorker::~SdkWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SdkWorker::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++posted_;
  }
  wake_.notify_all();
}

bool SdkWorker::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void SdkWorker::Drain() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = posted_;
  finishedChanged_.wait(lock, [&] { return finished_ >= target || stopping_.load(); });
}

bool SdkWorker::Busy() {
  std::lock_guard lock(mutex_);
  return finished_ < posted_;
}

bool SdkWorker::WaitIdle(std::chrono::microseconds limit) {
  std::unique_lock lock(mutex_);
  return finishedChanged_.wait_for(lock, limit, [this] { return finished_ >= posted_ || stopping_.load(); });
}

void SdkWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
      if (stopping_) {
        finishedChanged_.notify_all();
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job) job();
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    finishedChanged_.notify_all();
  }
}

}  // namespace sixths
