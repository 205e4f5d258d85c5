// The frame loop. Engine::Step runs one whole frame in the order written once in Engine.cpp; the app
// calls it in its main loop, tests call it through the fixture. Engine::Reset brings the whole
// runtime back to its start state between tests. Other subsystems plug in through the hooks here.
// Every call here is main-thread only (MainThread.h); Reset makes the calling thread the owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/FrameDue.h"

namespace sixths {

class ManualClock;

class Engine {
 public:
  using Hook = std::function<void()>;
  // When a hook next has work (idle skipping); a hook registered without one is due every frame.
  using DueHook = std::function<FrameDue()>;

  // Runs one frame.
  static void Step();
  // True while Step runs.
  [[nodiscard]] static bool InFrame();

  // Destroys every object (with OnDisable/OnDestroy) and template, ends all routines and tweens,
  // clears the scenes, the hooks of this run and the queues, resets Time onto a fresh manual clock,
  // the application flags and the random seed, then runs every reset hook.
  static void Reset();

  // The clock that drives Time (a ManualClock with a 1/60 s step until told otherwise).
  static void UseClock(std::unique_ptr<Clock> clock);
  // The manual clock in use, or nullptr when another clock drives the frames.
  [[nodiscard]] static ManualClock* manualClock();

  // Called once per frame right after the clock moves: the window or script layer delivers input.
  static void SetInputHook(Hook hook, DueHook due = nullptr);
  // Functions polled once per frame after input (worker results handed to the main thread). The id
  // removes one; Reset removes all.
  static std::uint64_t AddPollHook(Hook hook, DueHook due = nullptr);
  static void RemovePollHook(std::uint64_t id);
  // Functions that reset a subsystem's static state (singleton registrations and the like); they run
  // at the end of every Reset (on the main thread, like Reset) and stay registered. Unlike the other
  // engine calls this one is safe from any thread: services made on first use may live on a worker.
  static void AddResetHook(Hook hook);

  // --- Idle skipping (headless runs on the manual clock)
  // When the next frame with anything to do is due: input and poll hooks, Starts, routines, tweens
  // (their starts and ends), delayed destroys and the frame-phase behaviours. Between frames.
  [[nodiscard]] static FrameDue NextDue();
  // Moves the clock over the coming frames in which nothing is due, without running them: each one
  // counts as a frame (Time's readings and frame count move exactly as Step would move them, running
  // tweens' time too), but no phase runs; the last one's tweens set their values. A frame that only
  // tweens (a start or an end) or a delayed destroy need runs from the tween phase on (tweens, delayed
  // destroys, end-of-frame routines, the destroy queue, a scene load), after the input hook, as Step
  // would run it when nothing is due before that phase. Stops before the first frame due in an
  // earlier phase, after `maxFrames`, before a frame for which `stopBefore` (given the frame's
  // unscaled time) says the run ends, or after a quit was asked for. Returns the frames moved over;
  // 0 on a clock that cannot look ahead. The next Step runs the due frame.
  static long SkipIdleFrames(long maxFrames, const std::function<bool(double unscaledTime)>& stopBefore = nullptr);
  // Work small enough to run on its own in every skipped frame, right after the frame's clock moves,
  // so that it stays bit for bit what stepping every frame gives (a clip that adds to a transform
  // each frame). A hook may remove itself; Reset removes all.
  static std::uint64_t AddSkippedFrameHook(Hook hook);
  static void RemoveSkippedFrameHook(std::uint64_t id);
  // Frames skipped by SkipIdleFrames since the last Reset, and those it ran from the tween phase on.
  [[nodiscard]] static long long framesSkipped();
  [[nodiscard]] static long long framesRunFromTweenPhase();

 private:
  // When the next frame is due: `anyPhase` for work of the phases before the tween phase (or of any,
  // when it says now), `endPhases` for the tweens' starts and ends and the delayed destroys.
  struct DueParts {
    FrameDue anyPhase;
    FrameDue endPhases;
  };
  static DueParts NextDueParts();
  // Phases 8 to 11 of a frame, and what follows the frame (a scene load, compaction).
  static void RunFrameEnd();
  static void RunAfterFrame();
  // A frame in which nothing is due before the tween phase.
  static void RunEndPhasesFrame();
  static void RunSkippedFrameHooks();
};

}  // namespace sixths
