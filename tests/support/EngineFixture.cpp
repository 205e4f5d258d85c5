/*
 * Gives each test a fresh engine, preferences, clock and log, and afterwards undoes this so
 * nothing leaks into the next test. The stepping helpers all advance the clock that clock()
 * returns.
 */
#include "support/EngineFixture.h"

#include <cmath>

#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace sixths::testing {

void EngineFixture::SetUp() {
  Engine::Reset();
  // Each test starts with empty preferences and the system clock behind DateTime::UtcNow.
  PlayerPrefs::UseStore(nullptr);
  DateTime::SetUtcNowSource(nullptr);
  Engine::UseClock(std::make_unique<ManualClock>());
  Debug::ClearSinks();
  // A new sink per test, shared with Debug, so log_ holds lines from this test alone.
  log_ = std::make_shared<MemoryLogSink>();
  Debug::AddSink(log_);
}

void EngineFixture::TearDown() {
  Engine::Reset();
  PlayerPrefs::UseStore(nullptr);
  DateTime::SetUtcNowSource(nullptr);
  Debug::ClearSinks();
  Debug::AddSink(std::make_shared<ConsoleLogSink>());
}

void EngineFixture::StepFrames(int n) {
  for (int i = 0; i < n; ++i) Engine::Step();
}

void EngineFixture::StepSeconds(double seconds) {
  const double step = clock().step();
  // Rounds up to whole frames: at 1/60 s, 0.11 s is 6.6 steps and runs 7. The 1e-9 stops a
  // quotient that rounding left just above 30 from running a 31st frame.
  const int frames = static_cast<int>(std::ceil(seconds / step - 1e-9));
  StepFrames(frames);
}

void EngineFixture::SetFrameStep(double seconds) { clock().SetStep(seconds); }

ManualClock& EngineFixture::clock() {
  ManualClock* manual = Engine::manualClock();
  if (manual == nullptr) {
    Engine::UseClock(std::make_unique<ManualClock>());
    manual = Engine::manualClock();
  }
  return *manual;
}

}  // namespace sixths::testing
