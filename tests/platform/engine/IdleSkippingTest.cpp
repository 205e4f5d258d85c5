#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

std::vector<std::string>* journal = nullptr;
// What the busy scene's tween last set: read mid-tween by the ticker, so a skipped run must have set
// it exactly as stepping every frame would have by then.
float tweened = 0.f;
// What the busy scene's countdown has left: read by the ticker between the frames that run it.
float countdown = 0.f;

void Note(const std::string& what) {
  journal->push_back(fmt::format("{} f{} t{:.6f} r{:.6f}", what, Time::frameCount(), Time::timeAsDouble(), Time::realtimeAsDouble()));
}

// Made by a tween's completion: its Start needs the next frame, whatever the skip ran the completion in.
class Fresh : public Behaviour {
 protected:
  void Start() override { Note("fresh start"); }
};

// On the object destroyed after a delay: its OnDestroy comes in the frame stepping would destroy it in.
class Doomed : public Behaviour {
 protected:
  void OnDestroy() override { Note("doomed gone"); }
};

// A piece of a busy scene: waits on game and real time, a delayed call, a tween, a delayed destroy,
// a routine awaiting another, a clock counted down frame by frame and a time-scale change in the
// middle.
class Busy : public Behaviour {
 protected:
  void Start() override {
    StartCoroutine(GameWaits());
    StartCoroutine(CountsDown());
    StartCoroutine(RealWaits());
    StartCoroutine(WaitsForTheFlag());
    Invoke([this] {
      Note("invoke");
      flag_ = true;
    }, 1.25f);
    GameObject* doomed = GameObject::Create("doomed");
    doomed->AddComponent<Doomed>();
    Object::Destroy(doomed, 2.5f);
  }

 private:
  bool flag_ = false;
  bool moved_ = false;
  bool moveSeen_ = false;
  // A condition on state: skipped over until the delayed call sets the flag.
  Routine WaitsForTheFlag() {
    co_await WaitUntil{[this] { return flag_; }};
    Note("flag seen");
    co_await WaitWhile{[this] { return flag_; }};
  }
  Routine GameWaits() {
    co_await WaitForSeconds{0.7f};
    Note("game 0.7");
    Tween::Value(0.f, 1.f, 0.2f, [](float v) { tweened = v; }).OnComplete([] {
      Note("tween done");
      GameObject::Create("fresh")->AddComponent<Fresh>();
    });
    // Starts (and reads its start) after its delay, while the first one runs.
    Tween::Move(transform(), Vector3(3.f, 0.f, 0.f), 0.5f).SetDelay(0.15f).SetEase(Ease::Linear).OnComplete([this] {
      moved_ = true;
      Note(fmt::format("move done at {:.6f}", transform()->position().x));
    });
    co_await Inner();
    Note("after inner");
    Time::SetTimeScale(0.5f);
    co_await WaitForSeconds{1.f};
    Note("game 1 at half speed");
    Time::SetTimeScale(1.f);
  }
  Routine Inner() {
    co_await WaitForSeconds{0.33f};
    Note("inner");
  }
  static void CountDown(void*) { countdown -= Time::deltaTime(); }
  // Asks for the frame after the move's end (set after the routine phase), which nothing else needs.
  static bool MoveToSee(const void* busy) {
    const Busy& self = *static_cast<const Busy*>(busy);
    return self.moved_ && !self.moveSeen_;
  }
  // Skippable up to the moment it runs out, every skipped frame counting it down as a step would.
  Routine CountsDown() {
    countdown = 1.6f;
    while (countdown > 0.f) {
      CountDown(nullptr);
      if (MoveToSee(this)) {
        moveSeen_ = true;
        Note("countdown sees the move done");
      }
      co_await NextSteppedFrame{Time::timeAsDouble() + std::max(countdown, 0.f), &Busy::CountDown, this, &Busy::MoveToSee};
    }
    Note(fmt::format("countdown out at {:.9g}", countdown));
  }
  Routine RealWaits() {
    for (int i = 0; i < 3; ++i) {
      co_await WaitForSecondsRealtime{0.9f};
      Note("real");
    }
  }
};

// Counts its own time on a grid, as a periodic check does, and says when its next tick is.
class Ticker : public Behaviour {
 public:
  [[nodiscard]] FrameDue UpdateDue() const override { return FrameDue::AtGameTime(next_); }

 protected:
  void Update() override {
    if (Time::timeAsDouble() + 1e-6 < next_) return;
    next_ += 0.4;
    Note(fmt::format("tick {:.9g} {:.9g} {:.9g}", tweened, transform()->position().x, countdown));
  }

 private:
  double next_ = 0.4;
};

// Does something every frame and says nothing about it: nothing may be skipped while it runs.
class EveryFrame : public Behaviour {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

class IdleSkippingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    journal = &notes_;
  }
  void TearDown() override {
    journal = nullptr;
    EngineFixture::TearDown();
  }

  // The same scene, played for `seconds`, with or without skipping; the notes it made.
  std::vector<std::string> Play(bool skip, double seconds) {
    Engine::Reset();
    notes_.clear();
    tweened = 0.f;
    countdown = 0.f;
    GameObject* root = GameObject::Create("busy");
    root->AddComponent<Busy>();
    root->AddComponent<Ticker>();
    std::uint64_t polls = 0;
    double pollAt = 1.9;
    Engine::AddPollHook(
        [&] {
          ++polls;
          if (Time::realtimeAsDouble() + 1e-6 >= pollAt) {
            Note("poll");
            pollAt += 10.0;
          }
        },
        [&] { return FrameDue::AtRealTime(pollAt); });
    while (Time::unscaledTimeAsDouble() < seconds) {
      if (skip) Engine::SkipIdleFrames(1000, [seconds](double unscaled) { return unscaled >= seconds; });
      Engine::Step();
    }
    Note(fmt::format("end, {} destroyed", GameObject::Find("doomed") == nullptr ? "doomed" : "none"));
    return notes_;
  }

  std::vector<std::string> notes_;
};

TEST_F(IdleSkippingTest, SkippedRunSeesEveryEventAtTheFrameAndTimeOfAFullyStepped_One) {
  const std::vector<std::string> stepped = Play(false, 4.0);
  const std::vector<std::string> skipped = Play(true, 4.0);
  EXPECT_EQ(skipped, stepped);
  // Exercised: most of the 240 frames were skipped, and the scene did all it should.
  EXPECT_GT(Engine::framesSkipped(), 150);
  EXPECT_EQ(Time::frameCount(), 240);
  ASSERT_GE(stepped.size(), 15u);
  EXPECT_EQ(std::count_if(stepped.begin(), stepped.end(), [](const std::string& n) { return n.starts_with("tick"); }), 7);
  EXPECT_TRUE(stepped.back().starts_with("end, doomed destroyed"));
  for (const char* event : {"doomed gone", "fresh start", "move done"}) {
    EXPECT_EQ(std::count_if(stepped.begin(), stepped.end(), [&](const std::string& n) { return n.starts_with(event); }), 1) << event;
  }
  // The tweens' starts and ends and the delayed destroy ran inside the skip, from the tween phase on.
  EXPECT_GE(Engine::framesRunFromTweenPhase(), 4);
  EXPECT_EQ(std::count_if(stepped.begin(), stepped.end(), [](const std::string& n) { return n.starts_with("countdown"); }), 2);
}

TEST_F(IdleSkippingTest, NothingIsSkippedForWorkThatDoesNotSayWhenItIsDue) {
  auto* every = GameObject::Create("every")->AddComponent<EveryFrame>();
  StepFrames(1);
  EXPECT_EQ(Engine::SkipIdleFrames(100), 0);
  every->SetEnabled(false);
  EXPECT_EQ(Engine::SkipIdleFrames(100), 100);  // nothing else waits: the limit stops it

  // A poll hook without a due time is asked every frame.
  const std::uint64_t id = Engine::AddPollHook([] {});
  EXPECT_EQ(Engine::SkipIdleFrames(100), 0);
  Engine::RemovePollHook(id);

  // A tween needs the frame it starts in and the one it ends in: the skip runs those two from the tween
  // phase on and skips the ones between, the last of which sets its value.
  float value = 0.f;
  float seenAtEnd = 0.f;
  Tween tween = Tween::Value(0.f, 1.f, 1.f, [&value](float v) { value = v; }).SetEase(Ease::Linear).OnComplete([&] {
    seenAtEnd = value;
  });
  EXPECT_EQ(Engine::SkipIdleFrames(59), 59);  // frame 1 starts it, frames 2..59 are skipped
  EXPECT_EQ(Engine::framesRunFromTweenPhase(), 1);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_NEAR(value, 59.f / 60.f, 1e-5f);
  EXPECT_EQ(Engine::SkipIdleFrames(10), 10);  // frame 60 ends it
  EXPECT_EQ(Engine::framesRunFromTweenPhase(), 2);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(seenAtEnd, 1.f);
  // A completion that makes an earlier phase due (a Start) ends the skip with its frame; one that
  // asks to quit ends it too.
  const int before = Time::frameCount();
  Tween::Value(0.f, 1.f, 0.5f, [](float) {}).OnComplete([] { GameObject::Create("fresh")->AddComponent<Fresh>(); });
  EXPECT_EQ(Engine::SkipIdleFrames(100), 30);
  EXPECT_EQ(Time::frameCount(), before + 30);
  EXPECT_EQ(Engine::SkipIdleFrames(100), 0);
  StepFrames(1);
  Tween::Value(0.f, 1.f, 0.5f, [](float) {}).OnComplete([] { Application::Quit(); });
  EXPECT_EQ(Engine::SkipIdleFrames(100), 30);
  EXPECT_EQ(Engine::SkipIdleFrames(100), 0);
  Engine::Reset();
  // A Start still to run needs the next frame.
  GameObject::Create("fresh")->AddComponent<Ticker>();
  EXPECT_EQ(Engine::SkipIdleFrames(100), 0);
}

TEST_F(IdleSkippingTest, StopsBeforeTheFrameThatEndsTheRunAndMovesTheClockAsSteppingWould) {
  GameObject::Create("t")->AddComponent<Ticker>();
  StepFrames(1);
  const long skipped = Engine::SkipIdleFrames(1000, [](double unscaled) { return unscaled >= 0.2 - 1e-9; });
  EXPECT_EQ(skipped, 10);  // frames 2..11; frame 12 reads 0.2 s
  EXPECT_EQ(Time::frameCount(), 11);
  EXPECT_NEAR(Time::unscaledTimeAsDouble(), 11.0 / 60.0, 1e-6);
  // The ticker's 0.4 s: frame 24 is due, so the skip ends after frame 23.
  EXPECT_EQ(Engine::SkipIdleFrames(1000), 12);
  EXPECT_EQ(Time::frameCount(), 23);
}

}  // namespace
}  // namespace sixths::testing
