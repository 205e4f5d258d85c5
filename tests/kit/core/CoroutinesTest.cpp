/*
 * Checks delayed actions and restartable coroutines by stepping engine frames by hand and
 * comparing the events recorded. Actions are carried from frame to frame by a helper object, so a
 * delayed one doesn't run until StepFrames is called. The recorder keeps events in the order they
 * happened, and At adds the frame number where timing matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kit/core/Coroutines.h"
#include "kit/core/HelperMono.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

class CoroutinesTest : public EngineFixture {
 protected:
  EventRecorder rec;
  std::string At(const char* what) const { return std::string(what) + " @" + std::to_string(Time::frameCount()); }
};

// Records its start as soon as it is started, without a frame step, and then needs two frames to
// record its end.
Routine TwoFrames(EventRecorder* rec) {
  rec->Record("wrapped start");
  co_await NextFrame{};
  co_await NextFrame{};
  rec->Record("wrapped end");
}

TEST_F(CoroutinesTest, DelayedActionsRunOnTheHelperAfterTheirGameTime) {
  Coroutines::ActionDelayed([this] { rec.Record(At("zero")); });
  Coroutines::ActionDelayed([this] { rec.Record(At("half")); }, 0.5f);
  EXPECT_TRUE(rec.events().empty());  // delay 0 is the next frame, not now
  EXPECT_EQ(Coroutines::Helper()->name(), "HelperMono");
  // The scale is changed after scheduling and still counts: 60 frames of 1/60 s at half speed make
  // the 0.5 s of game time.
  Time::SetTimeScale(0.5f);
  StepFrames(70);
  EXPECT_THAT(rec.events(), ElementsAre("zero @1", "half @60"));
}

TEST_F(CoroutinesTest, AnEmptyActionIsRefused) {
  EXPECT_FALSE(Coroutines::ActionDelayed(nullptr, 1.f));
  EXPECT_TRUE(LogContains("Coroutines.ActionDelayed: the action is empty"));
}

TEST_F(CoroutinesTest, WhenTheHelperDiedThisFrameAFallbackHelperIsMade) {
  GameObject* first = Coroutines::Helper();
  Object::DestroyImmediate(first);
  // The helper is already gone within the current frame, so scheduling has to make another one,
  // which carries the other name, MonoHelper.
  Coroutines::ActionDelayed([this] { rec.Record("ran"); });
  EXPECT_EQ(Object::FindObjectOfType<HelperMono>()->gameObject()->name(), "MonoHelper");
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("ran"));
}

TEST_F(CoroutinesTest, CoroutineExtendedCannotStartTwiceAndStartsAgainAfterItsEnd) {
  Coroutines::CoroutineExtended wrapped([this] { return TwoFrames(&rec); }, true);
  EXPECT_TRUE(wrapped.isRunning());
  wrapped.Start();
  EXPECT_TRUE(LogContains("Coroutine is running now! Can't start!"));
  StepFrames(2);
  EXPECT_FALSE(wrapped.isRunning());
  wrapped.Start();
  EXPECT_TRUE(wrapped.isRunning());
  EXPECT_THAT(rec.events(), ElementsAre("wrapped start", "wrapped end", "wrapped start"));
}

TEST_F(CoroutinesTest, CoroutineExtendedStop) {
  Coroutines::CoroutineExtended wrapped([this] { return TwoFrames(&rec); }, false);
  wrapped.Stop();
  EXPECT_THAT(LogLines(), ElementsAre("Coroutine is not running! Can't stop!"));
  wrapped.Start();
  wrapped.Stop();
  EXPECT_FALSE(wrapped.isRunning());
  EXPECT_TRUE(LogContains("Coroutine stopped!"));
  // One frame more than the two waits need, so a routine still alive would have recorded its end.
  StepFrames(3);
  EXPECT_THAT(rec.events(), ElementsAre("wrapped start"));  // never reached its end
  wrapped.Start();
  EXPECT_TRUE(wrapped.isRunning());
}

}  // namespace
}  // namespace sixths::testing
