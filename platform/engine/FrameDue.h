// When something next needs a frame, for idle skipping on the manual clock: the earliest moment on
// each of Time's clocks (game time, unscaled time, the clock's real time) at which it has work. A
// frame is due once any of them is reached; Now() asks for the very next frame, Never() for none.
#pragma once

#include <algorithm>
#include <limits>

namespace sixths {

struct FrameDue {
  static constexpr double NEVER = std::numeric_limits<double>::infinity();

  double gameTime = NEVER;
  double unscaledTime = NEVER;
  double realTime = NEVER;

  [[nodiscard]] static constexpr FrameDue Never() { return {}; }
  [[nodiscard]] static constexpr FrameDue Now() { return {-NEVER, -NEVER, -NEVER}; }
  [[nodiscard]] static constexpr FrameDue AtGameTime(double t) { return {t, NEVER, NEVER}; }
  [[nodiscard]] static constexpr FrameDue AtUnscaledTime(double t) { return {NEVER, t, NEVER}; }
  [[nodiscard]] static constexpr FrameDue AtRealTime(double t) { return {NEVER, NEVER, t}; }

  // The earlier of the two on every clock.
  constexpr FrameDue& Merge(const FrameDue& other) {
    gameTime = std::min(gameTime, other.gameTime);
    unscaledTime = std::min(unscaledTime, other.unscaledTime);
    realTime = std::min(realTime, other.realTime);
    return *this;
  }
  [[nodiscard]] constexpr bool IsNow() const { return gameTime == -NEVER || unscaledTime == -NEVER || realTime == -NEVER; }
  [[nodiscard]] constexpr bool IsNever() const { return gameTime == NEVER && unscaledTime == NEVER && realTime == NEVER; }
  // Whether a frame with these readings is due. The slack is wider than any waiter's own, so a frame
  // is never skipped that a comparison of its own would have found due; a frame stepped a little
  // early only finds nothing to do.
  [[nodiscard]] constexpr bool ReachedBy(double game, double unscaled, double real) const {
    constexpr double SLACK = 1e-3;
    return game + SLACK >= gameTime || unscaled + SLACK >= unscaledTime || real + SLACK >= realTime;
  }
};

}  // namespace sixths
