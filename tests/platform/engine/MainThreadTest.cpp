/*
 * Checks that the engine belongs to the thread that reset it, and that debug builds stop when
 * another thread resolves a Ref or creates an object.
 */
#include "platform/engine/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

class MainThreadDeathTest : public EngineFixture {};

TEST_F(MainThreadDeathTest, OnlyTheThreadThatResetTheEngineOwnsIt) {
  EXPECT_TRUE(MainThread::IsCurrent());
  // Starts true, so the check passes only if the other thread really wrote false.
  bool elsewhere = true;
  std::thread([&] { elsewhere = MainThread::IsCurrent(); }).join();
  EXPECT_FALSE(elsewhere);
  EXPECT_TRUE(MainThread::IsCurrent());
}

#ifndef NDEBUG
TEST_F(MainThreadDeathTest, ResolvingARefOffTheMainThreadStopsADebugBuild) {
  // This style re-executes the test binary for a death check instead of merely forking, which
  // suits statements that start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Ref<GameObject> ref = GameObject::Create("A");
  EXPECT_DEATH(std::thread([&] { (void)ref.Get(); }).join(), "off the main thread");
  EXPECT_DEATH(std::thread([] { (void)GameObject::Create("B"); }).join(), "off the main thread");
}
#endif

}  // namespace
}  // namespace sixths::testing
