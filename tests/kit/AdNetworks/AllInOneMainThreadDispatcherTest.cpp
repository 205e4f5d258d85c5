#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST_F(DispatcherTest, ActionsFromAWorkerThreadRunInOrderDuringTheNextFrame) {
  AllInOneMainThreadDispatcher* dispatcher = MakeDispatcher();
  StepFrames(1);
  std::thread worker([&] {
    dispatcher->Enqueue([&] { ran.push_back("first"); });
    dispatcher->Enqueue([&] { ran.push_back("second"); });
  });
  worker.join();
  EXPECT_THAT(ran, IsEmpty());
  StepFrames(1);
  EXPECT_THAT(ran, ElementsAre("first", "second"));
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
