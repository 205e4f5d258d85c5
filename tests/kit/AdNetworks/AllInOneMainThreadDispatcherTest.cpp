#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DispatcherTest : public EngineFixture {
 protected:
  AllInOneMainThreadDispatcher* MakeDispatcher(const char* name = "Dispatcher") {
    return GameObject::Create(name)->AddComponent<AllInOneMainThreadDispatcher>();
  }
  std::vector<std::string> ran;
};

// The worker needs no dispatcher in hand (it would have to resolve a Ref off the main thread); an
// action that throws is logged and the ones after it still run in the same drain.
TEST_F(DispatcherTest, ActionsFromAWorkerThreadRunInOrderDuringTheNextFrame) {
  MakeDispatcher();
  StepFrames(1);
  std::thread worker([&] {
    AllInOneMainThreadDispatcher::Enqueue([&] { ran.push_back("first"); });
    AllInOneMainThreadDispatcher::Enqueue([] { throw std::runtime_error("bad remote value"); });
    AllInOneMainThreadDispatcher::Enqueue([&] { ran.push_back("second"); });
  });
  worker.join();
  EXPECT_THAT(ran, IsEmpty());
  StepFrames(1);
  EXPECT_THAT(ran, ElementsAre("first", "second"));
  EXPECT_TRUE(LogContains("AllInOneMainThreadDispatcher.Enqueue: exception: bad remote value"));
}

TEST_F(DispatcherTest, WorkQueuedByAQueuedActionRunsInTheSameDrain) {
  AllInOneMainThreadDispatcher* dispatcher = MakeDispatcher();
  StepFrames(1);
  dispatcher->Enqueue([&] {
    ran.push_back("outer");
    dispatcher->Enqueue([&] { ran.push_back("inner"); });
  });
  StepFrames(1);
  EXPECT_THAT(ran, ElementsAre("outer", "inner"));
}

TEST_F(DispatcherTest, FirstDispatcherIsTheInstanceAndADuplicateLeavingKeepsIt) {
  EXPECT_FALSE(AllInOneMainThreadDispatcher::Exists());
  EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), nullptr);
  EXPECT_TRUE(LogContains(
      "AllInOneMainThreadDispatcher could not be found in the scene: add it to a scene object before using it"));

  AllInOneMainThreadDispatcher* first = MakeDispatcher("First");
  AllInOneMainThreadDispatcher* second = MakeDispatcher("Second");
  EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), first);
  Object::Destroy(second->gameObject());
  StepFrames(1);
  EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), first);

  // Work still queued when the dispatcher goes away is never run, not even by a later dispatcher.
  first->Enqueue([&] { ran.push_back("left behind"); });
  Object::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(AllInOneMainThreadDispatcher::Exists());
  MakeDispatcher("Third");
  StepFrames(2);
  EXPECT_THAT(ran, IsEmpty());
}

}  // namespace
}  // namespace sixths::testing
