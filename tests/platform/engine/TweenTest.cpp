/*
 * Starts tweens on transforms, plain values and colours, steps frames of 1/60 s and compares the
 * values part of the way and at the end. Durations therefore turn into frame counts, such as 0.3 s
 * into 18 frames. Other cases end a tween early, by killing it or destroying its target, and check
 * whether the completion runs. The last test evaluates the easing curves directly, without any
 * frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Ease.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

class TweenTest : public EngineFixture {};

TEST_F(TweenTest, MoveReachesItsTargetOnTheExpectedFrameAndCompletesOnce) {
  Transform* t = GameObject::Create("piece")->transform();
  int completions = 0;
  int completedAt = 0;
  Tween::Move(t, {3.f, 0.f, 0.f}, 0.3f).SetEase(Ease::Linear).OnComplete([&] {
    ++completions;
    completedAt = Time::frameCount();
  });
  StepFrames(9);
  // Frame 9 of 18 is half of the way to 3 on a linear curve.
  EXPECT_NEAR(t->position().x, 1.5f, 1e-4f);
  // Stepping well past the end shows that the completion does not run again.
  StepFrames(20);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completedAt, 18);  // 0.3 s at 1/60 s
  // Exact comparison: the last step must set the target itself, not a value near it.
  EXPECT_EQ(t->position(), Vector3(3.f, 0.f, 0.f));
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, StartValueIsReadAfterTheDelay) {
  Transform* t = GameObject::Create("piece")->transform();
  Tween::MoveLocal(t, {10.f, 0.f, 0.f}, 0.1f).SetDelay(0.5f).SetEase(Ease::Linear);
  StepFrames(15);
  t->SetLocalPosition({5.f, 0.f, 0.f});  // moved during the delay: the tween starts from here
  StepFrames(15);  // the delay ends at frame 30: progress 0
  EXPECT_NEAR(t->localPosition().x, 5.f, 1e-4f);
  StepFrames(3);
  // The 0.1 s take 6 frames, so 3 frames after the delay the value is halfway from 5 to 10.
  EXPECT_NEAR(t->localPosition().x, 7.5f, 0.01f);
  StepFrames(10);
  EXPECT_EQ(t->localPosition().x, 10.f);
}

TEST_F(TweenTest, DroppedWithoutCompletionWhenTheTargetDies) {
  GameObject* object = GameObject::Create("piece");
  bool completed = false;
  Tween tween = Tween::Scale(object->transform(), 0.f, 0.3f).OnComplete([&] { completed = true; });
  StepFrames(2);
  Object::Destroy(object);
  // Long enough for the 0.3 s tween to have finished, had its target lived.
  StepFrames(30);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, KillStopsAndKillWithCompleteJumpsToTheEnd) {
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b")->transform();
  bool aDone = false;
  bool bDone = false;
  Tween ta = Tween::RotateLocal(a, 90.f, 1.f).OnComplete([&] { aDone = true; });
  Tween::RotateLocal(b, 90.f, 1.f).OnComplete([&] { bDone = true; });
  StepFrames(1);
  ta.Kill();
  // Returns how many tweens were ended; passing true moves them to their end value and runs the
  // completion.
  EXPECT_EQ(Tween::KillTweensOf(b, true), 1);
  StepFrames(60);
  EXPECT_FALSE(aDone);
  EXPECT_TRUE(bDone);
  EXPECT_LT(a->localRotation(), 90.f);
  EXPECT_EQ(b->localRotation(), 90.f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeStands) {
  float scaled = 0.f;
  float unscaled = 0.f;
  Time::SetTimeScale(0.f);
  Tween::Value(0.f, 1.f, 0.5f, [&](float v) { scaled = v; });
  Tween::Value(0.f, 1.f, 0.5f, [&](float v) { unscaled = v; }).SetUnscaled();
  // 40 frames are about 0.67 s of unscaled time, more than the 0.5 s duration, while scaled time
  // does not move at all.
  StepFrames(40);
  EXPECT_EQ(scaled, 0.f);
  EXPECT_EQ(unscaled, 1.f);
}

TEST_F(TweenTest, RotateGoesPast360AndFadeReadsItsStartFromTheGetter) {
  GameObject* object = GameObject::Create("piece");
  object->transform()->SetRotation(30.f);
  Tween::Rotate(object->transform(), 30.f + 360.f, 0.35f);
  float alpha = 0.25f;
  Tween::Fade(object, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.f, 0.3f).SetEase(Ease::Linear);
  StepFrames(9);
  // Half of 18 frames: 0.25 + 0.75 * 0.5 = 0.625, which shows that the getter's 0.25 was taken as
  // the start.
  EXPECT_NEAR(alpha, 0.625f, 1e-3f);
  StepFrames(30);
  // The angle is kept as 30 + 360 and not wrapped back to 30, which would look like no turn at
  // all.
  EXPECT_EQ(object->transform()->rotation(), 390.f);
  EXPECT_EQ(alpha, 1.f);
}

TEST_F(TweenTest, ColourValueTweenWithACustomCurve) {
  Color seen;
  Tween::Value(Color::black(), Color::white(), 0.2f, [&](Color c) { seen = c; }).SetEase([](float t) { return t * t; });
  StepFrames(6);
  // Frame 6 of 12 gives t = 0.5, and the curve turns it into 0.25.
  EXPECT_NEAR(seen.r, 0.25f, 1e-3f);
  StepFrames(6);
  EXPECT_EQ(seen, Color::white());
}

TEST_F(TweenTest, EasingCurvesStartAtZeroAndEndAtOne) {
  // Walks the enum by number, so a curve is covered as long as its value lies between these two.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(Easing::Evaluate(static_cast<Ease>(e), 0.f), 0.f);
    EXPECT_EQ(Easing::Evaluate(static_cast<Ease>(e), 1.f), 1.f);
  }
  // OutQuad mirrors InQuad: 1 - 0.5 * 0.5 = 0.75.
  EXPECT_NEAR(Easing::Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(Easing::Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.8f), 1.f);  // overshoots
}

}  // namespace
}  // namespace sixths::testing
