#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

// Records its own destruction, so tests can see that a stopped routine's frame was torn down.
struct Witness {
  EventRecorder* rec;
  std::string name;
  ~Witness() { rec->Record(name + " destroyed"); }
};

// Three steps split by two suspensions. The witness lives in the coroutine frame, so "steps
// destroyed" appears both when the body finishes and when a suspended frame is thrown away.
Routine Steps(EventRecorder* rec) {
  Witness witness{rec, "steps"};
  rec->Record("step 0 @" + std::to_string(Time::frameCount()));
  co_await NextFrame{};
  rec->Record("step 1 @" + std::to_string(Time::frameCount()));
  co_await NextFrame{};
  rec->Record("step 2 @" + std::to_string(Time::frameCount()));
}

Routine Inner(EventRecorder* rec) {
  Witness witness{rec, "inner"};
  rec->Record("inner start");
  co_await NextFrame{};
  rec->Record("inner end @" + std::to_string(Time::frameCount()));
}

// Awaits the routine itself rather than a handle, so the inner one belongs to this frame and is
// destroyed along with it.
Routine Outer(EventRecorder* rec) {
  rec->Record("outer start");
  co_await Inner(rec);
  rec->Record("outer end @" + std::to_string(Time::frameCount()));
}

Routine Waits(EventRecorder* rec, float seconds, bool realtime) {
  if (realtime) {
    co_await WaitForSecondsRealtime{seconds};
  } else {
    co_await WaitForSeconds{seconds};
  }
  rec->Record("woke @" + std::to_string(Time::frameCount()));
}

Routine UntilFlag(EventRecorder* rec, const bool* flag) {
  co_await WaitUntil{[flag] { return *flag; }};
  rec->Record("flag seen @" + std::to_string(Time::frameCount()));
}

// Conditions wider than a std::function's inline buffer, awaited again and again: with the condition
// held in a std::function, the compiler's second destruction of the awaitable freed it twice.
Routine CountsUntilLimit(EventRecorder* rec, const int* counter, const int* limit, const bool* stop) {
  // Each round's limits overlap: once "while" has ended because the counter reached limit + round
  // + 1, the next round's "until" is already true. The test can thus see that a true condition
  // still costs one frame.
  for (int round = 0; round < 3; ++round) {
    co_await WaitUntil{[counter, limit, stop, round] { return *stop || *counter >= *limit + round; }};
    rec->Record("until " + std::to_string(round) + " @" + std::to_string(Time::frameCount()));
    co_await WaitWhile{[counter, limit, stop, round] { return !*stop && *counter < *limit + round + 1; }};
    rec->Record("while " + std::to_string(round) + " @" + std::to_string(Time::frameCount()));
  }
}

Routine AtEndOfFrame(EventRecorder* rec) {
  co_await EndOfFrame{};
  rec->Record("end of frame " + std::to_string(Time::frameCount()));
}

Routine Throws() {
  // Suspends first so that the throw happens when the scheduler resumes the routine, not inside
  // StartCoroutine.
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

// Awaits a routine that throws; catches what it throws, or lets it end this routine too.
Routine AwaitsThrows(EventRecorder* rec, bool catches) {
  try {
    co_await Throws();
  } catch (const std::runtime_error& e) {
    if (!catches) throw;
    rec->Record(std::string("caught ") + e.what() + " @" + std::to_string(Time::frameCount()));
  }
  rec->Record("outer goes on");
}

class RoutineTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Adding the component already produces lifecycle events, which the Clear below drops. Start
    // is not among them: it runs in the first stepped frame, which is why "owner.Start" appears in
    // many expected lists.
    owner = GameObject::Create("owner")->AddComponent<Probe>(&rec, "owner");
    owner->recordUpdates = false;
    rec.Clear();
  }
  EventRecorder rec;
  Probe* owner = nullptr;
};

// The first step runs inside StartCoroutine, while the frame count is still 0. The owner's Start
// comes before the routine phase of frame 1.
TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
  Coroutine handle = owner->StartCoroutine(Steps(&rec));
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0"));
  EXPECT_TRUE(handle.IsRunning());
  StepFrames(3);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0", "owner.Start", "step 1 @1", "step 2 @2", "steps destroyed"));
  EXPECT_FALSE(handle.IsRunning());
}

// The outer routine continues in the same frame in which the inner one ends: both report frame 1,
// with no extra frame for the hand-over.
TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  owner->StartCoroutine(Outer(&rec));
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre("outer start", "inner start", "owner.Start", "inner end @1", "inner destroyed",
                                        "outer end @1"));
}

TEST_F(RoutineTest, WaitForSecondsFollowsGameTimeAndRealtimeIgnoresTheScale) {
  struct Row {
    const char* name;
    float scale;
    bool realtime;
    const char* expected;
  };
  // A stepped frame lasts 1/60 second, so 0.5 seconds takes 30 frames. At half speed game time
  // needs 60 frames, while real time still needs 30. Stepping 70 frames covers the slowest row.
  const Row rows[] = {
      {"game time", 1.f, false, "woke @30"},
      {"game time at half speed", 0.5f, false, "woke @60"},
      {"real time at half speed", 0.5f, true, "woke @30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Restarts the frame count so that each row's expected number counts from zero. The reset
    // invalidates the previous owner, so a new one has to be created before the scale and routine
    // are set up.
    Engine::Reset();
    owner = GameObject::Create("owner")->AddComponent<Probe>(&rec, "owner");
    owner->recordUpdates = false;
    Time::SetTimeScale(row.scale);
    rec.Clear();
    owner->StartCoroutine(Waits(&rec, 0.5f, row.realtime));
    StepFrames(70);
    EXPECT_THAT(rec.events(), ElementsAre("owner.Start", row.expected));
  }
}

TEST_F(RoutineTest, WaitUntilChecksEachFrameFromTheNextOne) {
  bool flag = true;
  owner->StartCoroutine(UntilFlag(&rec, &flag));
  // The flag was true at the start and is cleared before the first frame. Had the condition been
  // tested at once, the routine would have finished at frame 0 and not at 4.
  flag = false;
  StepFrames(3);
  flag = true;
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "flag seen @4"));
}

// The counter equals the frame number and the limit is 2. Round 0 passes "until" at frame 2 and
// "while" at frame 3, when the counter is no longer below 3. Round 1's "until" needs 3, which
// already holds, but it is first checked in frame 4. Later waits likewise pass one frame apart,
// ending at frame 7.
TEST_F(RoutineTest, WideConditionsAwaitedInALoopSeeTheirCaptures) {
  int counter = 0;
  const int limit = 2;
  const bool stop = false;
  owner->StartCoroutine(CountsUntilLimit(&rec, &counter, &limit, &stop));
  for (int frame = 0; frame < 8; ++frame) {
    ++counter;
    StepFrames(1);
  }
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "until 0 @2", "while 0 @3", "until 1 @4", "while 1 @5",
                                        "until 2 @6", "while 2 @7"));
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdateBeforeDestroys) {
  owner->recordUpdates = true;
  owner->onUpdate = [this](Probe& self) {
    // The routine is started and its owner destroyed in the same Update. Destroy is deferred past
    // the end-of-frame phase, so the routine still gets its resume before OnDisable and OnDestroy.
    if (Time::frameCount() == 1) {
      self.StartCoroutine(AtEndOfFrame(&rec));
      Object::Destroy(self.gameObject());
    }
  };
  StepFrames(1);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "owner.Update", "owner.LateUpdate", "end of frame 1",
                                        "owner.OnDisable", "owner.OnDestroy"));
}

TEST_F(RoutineTest, RoutinesEndSilentlyWithTheirOwnerAndTheirFramesAreDestroyed) {
  owner->StartCoroutine(Steps(&rec));
  // Deactivating the object destroys the suspended frames at once, after OnDisable, without
  // waiting for the next frame. Reactivating does not bring the routine back.
  owner->gameObject()->SetActive(false);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0", "owner.OnDisable", "steps destroyed"));
  owner->gameObject()->SetActive(true);
  StepFrames(2);
  rec.Clear();
  // A nested routine's frame goes with its outer one.
  owner->StartCoroutine(Outer(&rec));
  owner->gameObject()->SetActive(false);
  EXPECT_THAT(rec.events(), ElementsAre("outer start", "inner start", "owner.OnDisable", "inner destroyed"));
  owner->gameObject()->SetActive(true);
  rec.Clear();
  // Destroy is deferred: the routine still steps in this frame, then ends with its owner.
  owner->StartCoroutine(Steps(&rec));
  Object::Destroy(owner->gameObject());
  StepFrames(3);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @2", "step 1 @3", "owner.OnDisable", "owner.OnDestroy", "steps destroyed"));
  EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

// Contrast with deactivating the object: a disabled behaviour gets OnDisable, yet its routines run
// to their end. It was disabled before the first frame, so Start never appears.
TEST_F(RoutineTest, DisablingTheBehaviourKeepsItsRoutines) {
  owner->StartCoroutine(Steps(&rec));
  owner->SetEnabled(false);
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0", "owner.OnDisable", "step 1 @1", "step 2 @2", "steps destroyed"));
}

TEST_F(RoutineTest, StopCoroutineAndStopAll) {
  Coroutine first = owner->StartCoroutine(Steps(&rec));
  owner->StopCoroutine(first);
  owner->StopCoroutine(first);  // already stopped: nothing
  owner->StartCoroutine(Waits(&rec, 1.f, false));
  owner->StartCoroutine(Waits(&rec, 2.f, false));
  owner->StopAllCoroutines();
  // 150 frames are 2.5 seconds, longer than both waits, so a routine that had survived the stop
  // would have recorded "woke".
  StepFrames(150);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0", "steps destroyed", "owner.Start"));
}

// A routine cannot have its frame destroyed while it is executing, so the stop takes effect at the
// next co_await: "after stop" is recorded and "never" is not.
TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextSuspension) {
  struct Self : Behaviour {
    EventRecorder* rec = nullptr;
    Coroutine me;
    Routine Body() {
      co_await NextFrame{};
      StopCoroutine(me);
      rec->Record("after stop");
      co_await NextFrame{};
      rec->Record("never");
    }
  };
  auto* self = GameObject::Create("self")->AddComponent<Self>();
  self->rec = &rec;
  // The body suspends before it reads the handle, so the handle is already assigned by the time
  // StopCoroutine uses it.
  self->me = self->StartCoroutine(self->Body());
  StepFrames(3);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "after stop"));
  EXPECT_FALSE(self->me.IsRunning());
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  owner->gameObject()->SetActive(false);
  Coroutine handle = owner->StartCoroutine(Steps(&rec));
  // A refused start gives an empty handle. The routine's body had not begun, so no witness was
  // constructed and no "steps destroyed" is expected.
  EXPECT_FALSE(handle);
  EXPECT_TRUE(LogContains(
      "StartCoroutine: 'owner' is inactive or being destroyed; a routine can only start on an active object"));
  // The refused routine's frame was never run and is destroyed with its Routine.
  EXPECT_THAT(rec.events(), ElementsAre("owner.OnDisable"));
}

// 0.25 seconds is 15 frames. A zero delay still waits for the next frame, as the empty list before
// stepping shows, and the shorter delay fires first although it was requested second.
TEST_F(RoutineTest, InvokeRunsOnceAfterTheDelayAndZeroMeansNextFrame) {
  owner->Invoke([this] { rec.Record("later @" + std::to_string(Time::frameCount())); }, 0.25f);
  owner->Invoke([this] { rec.Record("next @" + std::to_string(Time::frameCount())); }, 0.f);
  EXPECT_THAT(rec.events(), ElementsAre());
  StepFrames(20);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "next @1", "later @15"));
}

// Here the awaited routine was started separately, and the waiter holds only a handle to it. The
// waiter resumes in frame 2, the same frame in which the other one ends.
TEST_F(RoutineTest, AwaitingACoroutineWaitsForItsEnd) {
  Coroutine inner = owner->StartCoroutine(Steps(&rec));
  struct Waiter {
    static Routine Run(Coroutine other, EventRecorder* rec) {
      co_await other;
      rec->Record("other done @" + std::to_string(Time::frameCount()));
    }
  };
  owner->StartCoroutine(Waiter::Run(inner, &rec));
  StepFrames(4);
  EXPECT_THAT(rec.events(),
              ElementsAre("step 0 @0", "owner.Start", "step 1 @1", "step 2 @2", "steps destroyed", "other done @2"));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnErrorLine) {
  owner->StartCoroutine(Throws());
  StepFrames(2);
  EXPECT_TRUE(LogContains("Routine ended by an exception: boom"));
  EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(RoutineTest, AnInnerRoutinesExceptionPassesToTheOuterOne) {
  owner->StartCoroutine(AwaitsThrows(&rec, true));
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "caught boom @1", "outer goes on"));
  EXPECT_FALSE(LogContains("Routine ended by an exception: boom"));

  rec.Clear();
  owner->StartCoroutine(AwaitsThrows(&rec, false));
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre());
  EXPECT_TRUE(LogContains("Routine ended by an exception: boom"));
  EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(RoutineTest, HandlesOfEndedRoutinesStayEndedWhenNewRoutinesTakeTheirPlace) {
  Coroutine first = owner->StartCoroutine(Steps(&rec));
  owner->StopCoroutine(first);
  Coroutine second = owner->StartCoroutine(Steps(&rec));
  // The second routine may take the storage the first one freed, so a handle has to identify the
  // particular routine and not just its place.
  EXPECT_NE(first, second);
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning());
  // The old handle names nothing: stopping it again leaves the new routine alone.
  owner->StopCoroutine(first);
  StepFrames(2);
  EXPECT_THAT(rec.events(), ElementsAre("step 0 @0", "steps destroyed", "step 0 @0", "owner.Start", "step 1 @1",
                                        "step 2 @2", "steps destroyed"));
}

// Each routine records its number whenever it resumes, at the next frame and at that frame's end.
Routine Numbered(std::vector<int>* order, std::vector<int>* endOrder, int number, bool endOfFrameFirst) {
  // Adds one extra end-of-frame wait at the front, so a routine started during Update can wait for
  // that same frame's end.
  if (endOfFrameFirst) {
    co_await EndOfFrame{};
    endOrder->push_back(number);
  }
  co_await NextFrame{};
  order->push_back(number);
  co_await EndOfFrame{};
  endOrder->push_back(number);
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderThroughStopsAndReusedPlaces) {
  std::vector<int> order;
  std::vector<int> endOrder;
  std::vector<Coroutine> handles;
  // Enough routines to need more than one block of task storage; every third is stopped and new ones
  // take the freed places, yet they still come after every older routine.
  for (int i = 0; i < 700; ++i) handles.push_back(owner->StartCoroutine(Numbered(&order, &endOrder, i, false)));
  for (int i = 0; i < 700; i += 3) owner->StopCoroutine(handles[static_cast<std::size_t>(i)]);
  for (int i = 700; i < 800; ++i) owner->StartCoroutine(Numbered(&order, &endOrder, i, false));
  std::vector<int> expected;
  // Of the first 700 routines, 234 have a number divisible by 3 and were stopped. That leaves 466,
  // plus the 100 new ones: 566 in ascending order, even where a new routine sits in an old one's
  // place.
  for (int i = 0; i < 800; ++i) {
    if (i >= 700 || i % 3 != 0) expected.push_back(i);
  }
  EXPECT_EQ(RoutineScheduler::RunningCount(), expected.size());
  StepFrames(1);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(endOrder, expected);
  EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

// In frame 1 routine 2 starts in Update and waits for the end of the frame first; routine 1 joins
// it later, from the routine phase. Resuming in order of waiting would give 2, 1, but start order
// gives 1, 2.
TEST_F(RoutineTest, EndOfFrameWaitsRunInStartOrderWhicheverWaitedFirst) {
  std::vector<int> order;
  std::vector<int> endOrder;
  // The first routine waits for the end of frame 1 from the routine phase, the second (started
  // later, in Update) before it.
  owner->StartCoroutine(Numbered(&order, &endOrder, 1, false));
  owner->onUpdate = [&](Probe& self) {
    if (Time::frameCount() == 1) self.StartCoroutine(Numbered(&order, &endOrder, 2, true));
  };
  StepFrames(1);
  EXPECT_EQ(endOrder, (std::vector<int>{1, 2}));
  // The second one's next wait is at the next frame's routine phase, and then its end.
  StepFrames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(endOrder, (std::vector<int>{1, 2, 2}));
}

// Start order decides the outcome: early, stopper, late. In frame 1 early has already run when the
// stopper acts, so it loses only its second step, while late is stopped before its first resume.
// The late handle is set after the stopper starts, which works because the stopper suspends before
// reading it.
TEST_F(RoutineTest, ARoutineStoppedByAnotherInTheSameFrameDoesNotResume) {
  struct Pair : Behaviour {
    EventRecorder* rec = nullptr;
    Coroutine early;
    Coroutine late;
    Routine Stopper() {
      co_await NextFrame{};
      StopCoroutine(late);
      StopCoroutine(early);  // started first: it has already run this frame
      rec->Record("stopper @" + std::to_string(Time::frameCount()));
    }
    Routine Victim(const char* name) {
      co_await NextFrame{};
      rec->Record(std::string(name) + " @" + std::to_string(Time::frameCount()));
      co_await NextFrame{};
      rec->Record(std::string(name) + " again");
    }
  };
  auto* pair = GameObject::Create("pair")->AddComponent<Pair>();
  pair->rec = &rec;
  pair->early = pair->StartCoroutine(pair->Victim("early"));
  pair->StartCoroutine(pair->Stopper());
  pair->late = pair->StartCoroutine(pair->Victim("late"));
  StepFrames(3);
  EXPECT_THAT(rec.events(), ElementsAre("owner.Start", "early @1", "stopper @1"));
  EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesOrDestroysItsOwnerEndsAtThatSuspension) {
  struct Self : Behaviour {
    EventRecorder* rec = nullptr;
    bool destroy = false;
    Routine Body() {
      Witness witness{rec, "body"};
      co_await NextFrame{};
      // Destroying the owner frees this behaviour: what the rest of the step needs is copied first.
      EventRecorder* const recorder = rec;
      // The coroutine frame outlives its owner until the next suspension, so locals remain usable,
      // but members reached through this do not once the object is destroyed. The final Record
      // uses the member again and is never reached.
      if (destroy) {
        Object::DestroyImmediate(gameObject());
      } else {
        gameObject()->SetActive(false);
      }
      recorder->Record("after");
      co_await NextFrame{};
      rec->Record("never");
    }
  };
  // Lets the owner's Start run now, so that it does not show up in the lists compared below.
  StepFrames(1);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    rec.Clear();
    auto* self = GameObject::Create("self")->AddComponent<Self>();
    self->rec = &rec;
    self->destroy = destroy;
    self->StartCoroutine(self->Body());
    StepFrames(3);
    EXPECT_THAT(rec.events(), ElementsAre("after", "body destroyed"));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
  }
}

}  // namespace
}  // namespace sixths::testing
