// The engine's clock readings, as components ask for them: game time (scaled by timeScale), unscaled
// time, their per-frame deltas, the frame count and the real time since start. Engine::Step moves
// them once per frame from the selected Clock; everything reads the same values during a frame.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/Clock.h"

namespace sixths {

class Time {
 public:
  // The longest frame the engine accounts for: a longer gap (a stall, a debugger stop) counts as this
  // much, so that game time never jumps by more in one frame.
  static constexpr float MAXIMUM_DELTA_TIME_DEFAULT = 1.f / 3.f;

  // Seconds of game time since start: the sum of deltaTime.
  [[nodiscard]] static float time() { return static_cast<float>(time_); }
  [[nodiscard]] static double timeAsDouble() { return time_; }
  // This frame's step of game time: unscaledDeltaTime × timeScale.
  [[nodiscard]] static float deltaTime() { return deltaTime_; }
  [[nodiscard]] static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  [[nodiscard]] static double unscaledTimeAsDouble() { return unscaledTime_; }
  [[nodiscard]] static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  [[nodiscard]] static float timeScale() { return timeScale_; }
  // 0 stops game time (routines waiting on game time and scaled tweens stand still); negative values
  // are refused with an error line.
  static void SetTimeScale(float scale);
  // Frames stepped since start; 0 before the first frame.
  [[nodiscard]] static int frameCount() { return frameCount_; }
  // The clock's reading now (real time on the real clock, the stepped time on a manual clock).
  [[nodiscard]] static float realtimeSinceStartup() { return static_cast<float>(realtimeAsDouble()); }
  [[nodiscard]] static double realtimeAsDouble();
  [[nodiscard]] static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void SetMaximumDeltaTime(float seconds);

  // --- driven by Engine
  // Selects the clock (a ManualClock unless told otherwise) and restarts all readings from zero.
  static void UseClock(std::unique_ptr<Clock> clock);
  [[nodiscard]] static Clock& clock();
  static void BeginFrame();
  // The game, unscaled and real time the next BeginFrame will read, computed the same way, when the
  // clock knows its next reading (the manual clock); for idle skipping.
  struct Readings {
    double game = 0.0;
    double unscaled = 0.0;
    double real = 0.0;
  };
  [[nodiscard]] static std::optional<Readings> PeekNextFrame();
  // Back to the state before the first frame, on a fresh manual clock.
  static void Reset();

 private:
  static inline std::unique_ptr<Clock> clock_;
  static inline double clockStart_ = 0.0;
  static inline double lastReading_ = 0.0;
  static inline double time_ = 0.0;
  static inline double unscaledTime_ = 0.0;
  static inline float deltaTime_ = 0.f;
  static inline float unscaledDeltaTime_ = 0.f;
  static inline float timeScale_ = 1.f;
  static inline float maximumDeltaTime_ = MAXIMUM_DELTA_TIME_DEFAULT;
  static inline int frameCount_ = 0;
};

}  // namespace sixths
