/*
 * Turns the readings of one replaceable clock into per-frame time values. BeginFrame ticks the
 * clock, clamps the gap since the last reading and adds it to the unscaled total and, multiplied
 * by the time scale, to game time. Real time skips that path: it is the clock's reading less the
 * one taken when the clock was installed.
 */
#include "platform/engine/Time.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/ManualClock.h"

namespace sixths {

void Time::SetTimeScale(float scale) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(scale >= 0.f)) {
    Debug::LogError("Time::SetTimeScale: the time scale cannot be negative; keeping the current scale");
    return;
  }
  timeScale_ = scale;
}

double Time::realtimeAsDouble() { return clock().Now() - clockStart_; }

void Time::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.f)) {
    Debug::LogError("Time::SetMaximumDeltaTime: the maximum must be positive; keeping the current one");
    return;
  }
  maximumDeltaTime_ = seconds;
}

void Time::UseClock(std::unique_ptr<Clock> clock) {
  clock_ = std::move(clock);
  clockStart_ = clock_->Now();
  lastReading_ = clockStart_;
  time_ = 0.0;
  unscaledTime_ = 0.0;
  deltaTime_ = 0.f;
  unscaledDeltaTime_ = 0.f;
  frameCount_ = 0;
}

Clock& Time::clock() {
  if (!clock_) UseClock(std::make_unique<ManualClock>());
  return *clock_;
}

void Time::BeginFrame() {
  const double reading = clock().Tick();
  // A clock that steps back counts as no time. With a maximum of 1/3, a gap of 2 s adds 0.333
  // unscaled and, at scale 0.5, 0.167 of game time.
  const double raw = std::max(0.0, reading - lastReading_);
  // The unclamped reading is kept, so time cut off by the maximum is dropped and not carried into
  // the next frame.
  lastReading_ = reading;
  unscaledDeltaTime_ = static_cast<float>(std::min(raw, static_cast<double>(maximumDeltaTime_)));
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime_;
  ++frameCount_;
}

std::optional<Time::Readings> Time::PeekNextFrame() {
  const std::optional<double> reading = clock().NextReading();
  if (!reading) return std::nullopt;
  // Step for step what BeginFrame computes, so that the values match to the last bit.
  const double raw = std::max(0.0, *reading - lastReading_);
  const float unscaledDelta = static_cast<float>(std::min(raw, static_cast<double>(maximumDeltaTime_)));
  const float delta = unscaledDelta * timeScale_;
  return Readings{time_ + delta, unscaledTime_ + unscaledDelta, *reading - clockStart_};
}

void Time::Reset() {
  // UseClock leaves the scale and the maximum alone, so they are restored here.
  timeScale_ = 1.f;
  maximumDeltaTime_ = MAXIMUM_DELTA_TIME_DEFAULT;
  UseClock(std::make_unique<ManualClock>());
}

}  // namespace sixths
