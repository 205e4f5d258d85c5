#include "platform/engine/Engine.h"

#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/ManualClock.h"
#include "platform/engine/Random.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/World.h"

namespace sixths {

namespace {
struct State {
  bool inFrame = false;
  Engine::Hook input;
  Engine::DueHook inputDue;
  // A deque, so that a hook added while the hooks run leaves the running one where it is; a hook
  // removed meanwhile is only marked, and dropped once the walk is over.
  struct Poll {
    std::uint64_t id;
    Engine::Hook hook;
    Engine::DueHook due;
    bool removed = false;
  };
  std::deque<Poll> polls;
  std::uint64_t nextPollId = 1;
  struct SkippedFrameHook {
    std::uint64_t id;
    Engine::Hook hook;
    bool removed = false;
  };
  std::deque<SkippedFrameHook> skippedFrameHooks;
  bool inSkippedFrameHooks = false;
  long long framesSkipped = 0;
  long long framesLight = 0;
};

State& S() {
  static State state;
  return state;
}

// Registered from any thread: a service slot made on first use by a worker registers its hook there.
struct ResetHookList {
  std::mutex mutex;
  std::vector<Engine::Hook> hooks;
};

ResetHookList& ResetHooks() {
  static ResetHookList list;
  return list;
}

struct FrameScope {
  FrameScope() { S().inFrame = true; }
  ~FrameScope() { S().inFrame = false; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};
}  // namespace

void Engine::Step() {
  SIXTHS_ASSERT_MAIN_THREAD();
  State& s = S();
  {
    FrameScope frame;
    // 1. Advance the clock: this frame's time, deltas and frame count, read by everything below.
    Time::BeginFrame();
    // 2. Input: the window or script layer delivers this frame's clicks, keys and notices.
    if (s.input) GuardEntry("Engine.InputHook", s.input);
    // 3. Main-thread polls: results that worker threads handed over (HTTP replies and the like).
    for (std::size_t i = 0; i < s.polls.size(); ++i) {
      State::Poll& poll = s.polls[i];
      if (!poll.removed) GuardEntry("Engine.PollHook", poll.hook);
    }
    // 4. Start, once, for every behaviour enabled since the last frame, before its first Update.
    World::RunStarts();
    // 5. Update.
    World::RunUpdates();
    // 6. Routines waiting for the next frame, game or real seconds, or a condition resume.
    RoutineScheduler::ResumeWaiting();
    // 7. LateUpdate.
    World::RunLateUpdates();
    RunFrameEnd();
  }
  RunAfterFrame();
}

void Engine::RunFrameEnd() {
  // 8. Tweens advance and complete.
  TweenManager::Step();
  // 9. Delayed calls: Destroy(obj, delay) whose time has come joins the destroy queue.
  World::PromoteDueDestroys();
  // 10. End-of-frame routines.
  RoutineScheduler::ResumeEndOfFrame();
  // 11. The destroy queue, last: everything above could still use this frame's doomed objects, and
  //     nothing after this reads a destroyed one.
  World::FlushDestroyQueue();
}

void Engine::RunAfterFrame() {
  // 12. A scene load requested during the frame, on the settled world.
  SceneManager::RunPendingLoad();
  World::FlushDestroyQueue();
  World::Compact();
  std::erase_if(S().polls, [](const auto& entry) { return entry.removed; });
}

bool Engine::InFrame() { return S().inFrame; }

void Engine::Reset() {
  MainThread::Claim();
  State& s = S();
  World::Clear();
  RoutineScheduler::Clear();
  TweenManager::Clear();
  World::Compact();
  SceneManager::Reset();
  Time::Reset();
  Application::Reset();
  Random::InitState(Random::DEFAULT_SEED);
  s.input = nullptr;
  s.inputDue = nullptr;
  s.polls.clear();
  s.skippedFrameHooks.clear();
  s.framesSkipped = 0;
  s.framesLight = 0;
  s.inFrame = false;
  // Walked by index with the lock released around each call, so a hook may register another.
  for (std::size_t i = 0;; ++i) {
    Hook hook;
    {
      std::lock_guard lock(ResetHooks().mutex);
      if (i >= ResetHooks().hooks.size()) break;
      hook = ResetHooks().hooks[i];
    }
    hook();
  }
}

void Engine::UseClock(std::unique_ptr<Clock> clock) { Time::UseClock(std::move(clock)); }

ManualClock* Engine::manualClock() { return dynamic_cast<ManualClock*>(&Time::clock()); }

void Engine::SetInputHook(Hook hook, DueHook due) {
  SIXTHS_ASSERT_MAIN_THREAD();
  S().input = std::move(hook);
  S().inputDue = std::move(due);
}

std::uint64_t Engine::AddPollHook(Hook hook, DueHook due) {
  SIXTHS_ASSERT_MAIN_THREAD();
  const std::uint64_t id = S().nextPollId++;
  S().polls.push_back({id, std::move(hook), std::move(due), false});
  return id;
}

void Engine::RemovePollHook(std::uint64_t id) {
  SIXTHS_ASSERT_MAIN_THREAD();
  auto& polls = S().polls;
  for (auto& poll : polls) {
    // Marked in place (the hook may be the one running), erased below only when not inside a frame.
    if (poll.id == id) poll.removed = true;
  }
  if (!S().inFrame) std::erase_if(polls, [](const auto& entry) { return entry.removed; });
}

std::uint64_t Engine::AddSkippedFrameHook(Hook hook) {
  SIXTHS_ASSERT_MAIN_THREAD();
  const std::uint64_t id = S().nextPollId++;
  S().skippedFrameHooks.push_back({id, std::move(hook), false});
  return id;
}

void Engine::RemoveSkippedFrameHook(std::uint64_t id) {
  SIXTHS_ASSERT_MAIN_THREAD();
  auto& hooks = S().skippedFrameHooks;
  for (auto& hook : hooks) {
    if (hook.id == id) hook.removed = true;
  }
  if (!S().inSkippedFrameHooks) std::erase_if(hooks, [](const auto& entry) { return entry.removed; });
}

FrameDue Engine::NextDue() {
  SIXTHS_ASSERT_MAIN_THREAD();
  const DueParts parts = NextDueParts();
  FrameDue due = parts.anyPhase;
  return due.Merge(parts.endPhases);
}

Engine::DueParts Engine::NextDueParts() {
  const State& s = S();
  DueParts parts;
  FrameDue& due = parts.anyPhase;
  if (SceneManager::loadPending()) {
    due = FrameDue::Now();
    return parts;
  }
  // The cheap answers first: most busy frames are found due by a routine.
  RoutineScheduler::MergeNextDue(due);
  if (due.IsNow()) return parts;
  if (s.input) {
    due.Merge(s.inputDue ? s.inputDue() : FrameDue::Now());
    if (due.IsNow()) return parts;
  }
  for (const auto& poll : s.polls) {
    if (poll.removed) continue;
    due.Merge(poll.due ? poll.due() : FrameDue::Now());
    if (due.IsNow()) return parts;
  }
  World::MergeNextDue(due);
  if (due.IsNow()) return parts;
  TweenManager::MergeNextDue(parts.endPhases);
  World::MergeDelayedDestroys(parts.endPhases);
  return parts;
}

void Engine::RunSkippedFrameHooks() {
  State& s = S();
  if (s.skippedFrameHooks.empty()) return;
  s.inSkippedFrameHooks = true;
  // By index, to the count at the start: a hook added meanwhile runs from the next frame.
  const std::size_t count = s.skippedFrameHooks.size();
  for (std::size_t i = 0; i < count; ++i) {
    State::SkippedFrameHook& hook = s.skippedFrameHooks[i];
    if (!hook.removed) GuardEntry("Engine.SkippedFrameHook", hook.hook);
  }
  s.inSkippedFrameHooks = false;
  std::erase_if(s.skippedFrameHooks, [](const auto& entry) { return entry.removed; });
}

void Engine::RunEndPhasesFrame() {
  State& s = S();
  {
    FrameScope frame;
    Time::BeginFrame();
    // The input hook's per-frame reset, as a stepped frame would give whatever the tweens' callbacks read.
    if (s.input) GuardEntry("Engine.InputHook", s.input);
    RoutineScheduler::RunSkippedFrame();
    RunSkippedFrameHooks();
    RunFrameEnd();
  }
  RunAfterFrame();
}

long Engine::SkipIdleFrames(long maxFrames, const std::function<bool(double)>& stopBefore) {
  SIXTHS_ASSERT_MAIN_THREAD();
  if (maxFrames <= 0 || S().inFrame || Application::quitRequested()) return 0;
  DueParts due = NextDueParts();
  if (due.anyPhase.IsNow()) return 0;
  long moved = 0;
  long skipped = 0;
  long light = 0;
  // Skipped frames whose tween values are still to be set.
  bool valuesPending = false;
  while (moved < maxFrames) {
    const std::optional<Time::Readings> next = Time::PeekNextFrame();
    if (!next || due.anyPhase.ReachedBy(next->game, next->unscaled, next->real)) break;
    if (stopBefore && stopBefore(next->unscaled)) break;
    ++moved;
    if (!due.endPhases.ReachedBy(next->game, next->unscaled, next->real)) {
      Time::BeginFrame();
      RoutineScheduler::RunSkippedFrame();
      RunSkippedFrameHooks();
      TweenManager::AdvanceSkipped();
      valuesPending = true;
      ++skipped;
      continue;
    }
    // Only tweens (a start or an end) or a delayed destroy need this frame: it runs from the tween
    // phase on, as stepping would run it, with nothing due in the phases before. Their callbacks may
    // have made anything due, so the next frame is asked for again.
    RunEndPhasesFrame();
    valuesPending = false;
    ++light;
    if (Application::quitRequested()) break;
    due = NextDueParts();
    if (due.anyPhase.IsNow()) break;
  }
  if (valuesPending) {
    // The last skipped frame's tween phase, so that the due frame starts from the values it would
    // have found after stepping every frame.
    FrameScope frame;
    TweenManager::ApplySkipped();
  }
  S().framesSkipped += skipped;
  S().framesLight += light;
  return moved;
}

long long Engine::framesSkipped() { return S().framesSkipped; }

long long Engine::framesRunFromTweenPhase() { return S().framesLight; }

void Engine::AddResetHook(Hook hook) {
  std::lock_guard lock(ResetHooks().mutex);
  ResetHooks().hooks.push_back(std::move(hook));
}

}  // namespace sixths
