/*
 * Drives the engine clock by hand through StepFrames and checks how scaled, unscaled and real time
 * move apart. The later tests cover the limit on one frame's delta, the return to starting values
 * on Engine::Reset, and the random generator's repeatability.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

class TimeTest : public EngineFixture {};

TEST_F(TimeTest, ManualClockDrivesScaledAndUnscaledTime) {
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.f);
  StepFrames(60);
  EXPECT_EQ(Time::frameCount(), 60);
  EXPECT_NEAR(Time::time(), 1.f, 1e-5f);
  EXPECT_NEAR(Time::deltaTime(), 1.f / 60.f, 1e-7f);
  Time::SetTimeScale(0.5f);
  StepFrames(60);
  // The second 60 frames last one real second but count half: 1 + 0.5 = 1.5 scaled, 1 + 1 = 2
  // unscaled.
  EXPECT_NEAR(Time::time(), 1.5f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 2.f, 1e-5f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.f, 1e-5f);
  EXPECT_NEAR(Time::deltaTime(), 1.f / 120.f, 1e-7f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.f / 60.f, 1e-7f);
  Time::SetTimeScale(-1.f);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_TRUE(LogContains("Time::SetTimeScale: the time scale cannot be negative; keeping the current scale"));
}

TEST_F(TimeTest, ALongFrameCountsAsTheMaximumDelta) {
  clock().Advance(5.0);
  StepFrames(1);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::MAXIMUM_DELTA_TIME_DEFAULT);
  // Only the frame delta is capped; real time keeps the full 5 s plus the stepped frame.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0f + 1.f / 60.f, 1e-4f);
}

TEST_F(TimeTest, ResetStartsTimeAgain) {
  StepFrames(10);
  Time::SetTimeScale(2.f);
  Engine::Reset();
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.f);
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(TimeTest, RandomIsDeterministicPerSeedAndInRange) {
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(Random::value());
      values.push_back(static_cast<float>(Random::Range(0, 6)));
    }
    return values;
  };
  // Seeding again must restart the sequence, for floats and integers drawn in turn.
  Random::InitState(42);
  const auto first = draw();
  Random::InitState(42);
  EXPECT_EQ(draw(), first);
  Random::InitState(43);
  EXPECT_NE(draw(), first);
  for (int i = 0; i < 1000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LT(v, 1.f);
    const int r = Random::Range(0, 6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
  }
  // An empty range returns its lower bound; -2 to -1 holds just -2, as the upper bound is
  // excluded.
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(-2, -1), -2);
}

}  // namespace
}  // namespace sixths::testing
