/*
 * Checks when a button's shake trigger fires, by stepping the game clock frame by frame and
 * reading the triggers the Animator has recorded. A button is built inactive, configured, then
 * activated, and its delay counts from that activation. Times are compared on a grid of sixtieths
 * of a second. A last test measures the default speed of UIRotate.
 */
#include "game/ButtonShake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/UIRotate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

class ButtonShakeTest : public testing::EngineFixture {
 protected:
  // Makes a shaking button (inactive, so the fields are set before it wakes) and returns it.
  ButtonShake* MakeButton(bool shakeOnStart, float inTime, float repeat) {
    GameObject* object = GameObject::Create("Button");
    object->SetActive(false);
    animator_ = object->AddComponent<Animator>();
    auto* shake = object->AddComponent<ButtonShake>();
    shake->anim = animator_.Get();
    shake->shakeOnStart = shakeOnStart;
    shake->inTimeSeconds = inTime;
    shake->repeatRateSeconds = repeat;
    object_ = object;
    return shake;
  }
  // Seconds of game time at which each "shake" fired, stepping the clock to `until`.
  std::vector<double> ShakeTimes(double until) {
    std::vector<double> times;
    // Starting from the present count leaves out shakes fired before this call.
    std::size_t seen = animator_->firedCount();
    // The small margin keeps rounding error in the summed frame times from adding one more frame.
    while (Time::timeAsDouble() < until - 1e-9) {
      StepFrames(1);
      for (; seen < animator_->firedCount(); ++seen) {
        EXPECT_EQ(animator_->firedTriggers().back(), "shake");
        times.push_back(std::round(Time::timeAsDouble() * 60.0) / 60.0);
      }
    }
    return times;
  }
  Ref<Animator> animator_;
  Ref<GameObject> object_;
};

std::vector<double> Rounded(std::vector<double> v) {
  for (double& x : v) x = std::round(x * 60.0) / 60.0;
  return v;
}

TEST_F(ButtonShakeTest, ShakesAfterTheDelayThenEveryRepeat) {
  struct Row {
    const char* name;
    bool shakeOnStart;
    float inTime;
    float repeat;
    std::vector<double> expected;  // within the first 3.2 s
  };
  // With a delay of 0.5 and a repeat of 1.5, shakes fall at 0.5 and 2.0; the next, at 3.5, lies
  // outside the 3.2 s window. With no delay the first shake comes one frame in, at 1/60.
  const Row rows[] = {
      {"defaults: at once, then every second", true, 0.f, 1.f, {1.0 / 60, 1 + 1.0 / 60, 2 + 1.0 / 60, 3 + 1.0 / 60}},
      {"half a second late, every 1.5 s", true, 0.5f, 1.5f, {0.5, 2.0}},
      {"switched off", false, 0.f, 1.f, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Engine::Reset();
    MakeButton(row.shakeOnStart, row.inTime, row.repeat);
    StepFrames(1);
    const double start = Time::timeAsDouble();
    object_->SetActive(true);  // the routine starts now, its first wait counted from here
    std::vector<double> times = ShakeTimes(start + 3.2);
    for (double& t : times) t -= start;
    // Subtracting the start brings back tiny errors, so both sides are rounded again; equal frame
    // numbers then give identical doubles and exact comparison works.
    EXPECT_EQ(Rounded(times), Rounded(row.expected));
  }
}

TEST_F(ButtonShakeTest, DeactivatingEndsTheRoutineAndReactivatingStartsAfresh) {
  MakeButton(true, 0.5f, 1.f);
  object_->SetActive(true);
  StepSeconds(1.0);  // one shake at 0.5
  EXPECT_EQ(animator_->firedCount(), 1u);
  object_->SetActive(false);
  StepSeconds(3.0);
  EXPECT_EQ(animator_->firedCount(), 1u);
  object_->SetActive(true);
  // 0.45 s is just short of the 0.5 s delay, and the 0.1 s after it passes the delay, so a routine
  // that resumed its old timing would be caught.
  StepSeconds(0.45);
  EXPECT_EQ(animator_->firedCount(), 1u);  // the delay counts again
  StepSeconds(0.1);
  EXPECT_EQ(animator_->firedCount(), 2u);
}

TEST_F(ButtonShakeTest, UIRotateTurnsOnceIn18SecondsByDefault) {
  GameObject* object = GameObject::Create("Spinner");
  object->AddComponent<UIRotate>();
  StepSeconds(18.0);
  // The angle is expected to accumulate to -360 instead of wrapping to 0, which is -20 degrees a
  // second; the tolerance of 0.5 degrees is 0.025 s of turning.
  EXPECT_NEAR(object->transform()->localRotation(), -360.f, 0.5f);
}

}  // namespace
}  // namespace sixths
