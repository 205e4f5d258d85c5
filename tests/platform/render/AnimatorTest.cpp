#include "platform/render/Animator.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

class AnimatorTest : public testing::EngineFixture {};

TEST_F(AnimatorTest, ClipsPlayOnTheirTriggerAndLeaveTheTransformAsTheyFoundIt) {
  GameObject* object = GameObject::Create("Slot");
  auto* animator = object->AddComponent<Animator>();
  animator->SetClip("onClick", Animator::Punch(0.2f, 0.2f));
  animator->SetClip("shake", Animator::Shake(10.f, 0.4f, 3.f));
  object->transform()->SetLocalScale(Vector3(2.f, 2.f, 1.f));

  animator->SetTrigger("onClick");
  StepSeconds(0.1);
  EXPECT_NEAR(object->transform()->localScale().x, 2.2f, 0.01f);  // the peak, half way
  // This brings the time since the trigger to 0.25 seconds, past the end of the 0.2 second punch.
  StepSeconds(0.15);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(object->transform()->localScale().x, 2.f);

  animator->SetTrigger("shake");
  StepSeconds(0.05);
  EXPECT_NE(object->transform()->localRotation(), 0.f);
  // The rotation read here already contains the shake's current offset. The clip must take back
  // only its own share at the end, leaving exactly 90; restoring a saved start value would give 0.
  object->transform()->SetLocalRotation(object->transform()->localRotation() + 90.f);  // someone else turns it
  StepSeconds(0.5);
  EXPECT_NEAR(object->transform()->localRotation(), 90.f, 1e-4f);

  animator->SetTrigger("unknown");
  EXPECT_FALSE(animator->IsPlaying());
  // A trigger without a clip plays nothing but is still recorded.
  EXPECT_EQ(animator->firedTriggers(), (std::vector<std::string>{"onClick", "shake", "unknown"}));
}

// A playing clip runs on its own in skipped frames: a run that skips the frames between its looks sees
// the very scales and rotations of one that steps them all, to the last bit, and the clip ends on the
// same frame.
TEST_F(AnimatorTest, AClipRunsInSkippedFramesBitForBitAsInSteppedOnes) {
  const auto play = [](bool skip) {
    Engine::Reset();
    GameObject* object = GameObject::Create("Slot");
    auto* animator = object->AddComponent<Animator>();
    animator->SetClip("onClick", Animator::Punch(0.2f, 0.2f));
    animator->SetClip("shake", Animator::Shake(10.f, 0.4f, 3.f));
    Transform* transform = object->transform();
    transform->SetLocalScale(Vector3(2.f, 2.f, 1.f));
    std::vector<std::string> seen;
    double lookAt = 0.0;
    int looks = 0;
    Engine::AddPollHook(
        [&] {
          if (Time::timeAsDouble() + 1e-6 < lookAt) return;
          seen.push_back(fmt::format("f{} {:a} {:a} {}", Time::frameCount(), transform->localScale().x,
                                     transform->localRotation(), animator->IsPlaying()));
          if (looks == 1) animator->SetTrigger("onClick");
          if (looks == 4) animator->SetTrigger("shake");  // cuts the punch short
          ++looks;
          lookAt += 0.05;
        },
        [&] { return FrameDue::AtGameTime(lookAt); });
    while (Time::frameCount() < 60) {
      if (skip) Engine::SkipIdleFrames(60 - Time::frameCount() - 1);
      Engine::Step();
    }
    return seen;
  };
  const std::vector<std::string> stepped = play(false);
  const std::vector<std::string> skipped = play(true);
  EXPECT_EQ(skipped, stepped);
  EXPECT_GE(Engine::framesSkipped(), 35);  // two frames of every three, the clips' included
  ASSERT_EQ(stepped.size(), 21u);
  EXPECT_NE(stepped[3], stepped[2]);
}

// A session taps thousands of times: the history keeps only the latest triggers, the count all.
TEST_F(AnimatorTest, FiredTriggerHistoryIsBoundedAndKeepsTheLatest) {
  auto* animator = GameObject::Create("Slot")->AddComponent<Animator>();
  // With a limit of N this fires 3N + 1 triggers, numbered 0 to 3N, so the oldest one kept is
  // number 2N + 1.
  const std::size_t fired = Animator::FIRED_HISTORY * 3 + 1;
  for (std::size_t i = 0; i < fired; ++i) animator->SetTrigger("tap" + std::to_string(i));
  EXPECT_EQ(animator->firedCount(), fired);
  ASSERT_EQ(animator->firedTriggers().size(), Animator::FIRED_HISTORY);
  EXPECT_EQ(animator->firedTriggers().front(), "tap" + std::to_string(fired - Animator::FIRED_HISTORY));
  EXPECT_EQ(animator->firedTriggers().back(), "tap" + std::to_string(fired - 1));
}

}  // namespace
}  // namespace sixths
