#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/SdkWorker.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

// A service whose last reference a job of its own worker may hold, as the remote-configuration and
// analytics stand-ins do: its destructor drains the worker first.
struct WorkerOwner {
  std::shared_ptr<SdkWorker> worker = std::make_shared<SdkWorker>("test-owner");
  std::vector<std::string>* log;
  explicit WorkerOwner(std::vector<std::string>* l) : log(l) {}
  ~WorkerOwner() {
    worker->Drain();
    log->push_back("owner gone");
  }
};

TEST(SdkWorkerTest, AJobHoldingTheLastReferenceEndsItsWorkerWithoutJoiningItself) {
  std::vector<std::string> log;
  std::mutex logMutex;
  std::promise<void> done;
  std::promise<void> released;
  auto owner = std::make_shared<WorkerOwner>(&log);
  SdkWorker& worker = *owner->worker;
  worker.Post([&, keep = owner]() mutable {
    std::lock_guard lock(logMutex);
    log.push_back("first");
    // Queued behind this job: the owner's drain runs it before the owner goes.
    keep->worker->Post([&log] { log.push_back("queued"); });
    // The main thread lets go first, so that this job holds the last reference.
    released.get_future().wait();
    keep.reset();
    log.push_back("after release");
    done.set_value();
  });
  owner.reset();
  released.set_value();
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  std::lock_guard lock(logMutex);
  EXPECT_THAT(log, ElementsAre("first", "queued", "owner gone", "after release"));
}

TEST(SdkWorkerTest, DrainFromAJobRunsTheQueuedJobsInOrderFirst) {
  SdkWorker worker("test-drain");
  std::vector<std::string> log;
  worker.Post([&] {
    worker.Post([&] { log.push_back("b"); });
    worker.Post([&] { log.push_back("c"); });
    worker.Drain();
    log.push_back("a after drain");
  });
  worker.Drain();
  EXPECT_THAT(log, ElementsAre("b", "c", "a after drain"));
}

}  // namespace
}  // namespace sixths::testing
