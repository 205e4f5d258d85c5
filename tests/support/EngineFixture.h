// The base fixture for tests that use the runtime: resets the whole engine before and after each test,
// starts each test with empty in-memory preferences, drives frames on a manual clock (1/60 s steps)
// and captures the log in a MemoryLogSink (the console sink is detached meanwhile, so expected error
// lines do not clutter the output).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/ManualClock.h"

namespace sixths::testing {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs n frames.
  void StepFrames(int n = 1);
  // Runs frames until at least `seconds` of clock time have passed (game time follows the time scale).
  void StepSeconds(double seconds);
  // The frame step of the manual clock.
  void SetFrameStep(double seconds);
  [[nodiscard]] ManualClock& clock();

  [[nodiscard]] std::vector<std::string> LogLines() const { return log_->Lines(); }
  [[nodiscard]] bool LogContains(const std::string& line) const { return log_->Contains(line); }
  void ClearLog() { log_->Clear(); }

  std::shared_ptr<MemoryLogSink> log_;
};

// A shared list for lifecycle tests: behaviours append what happened and the test compares the whole
// sequence.
class EventRecorder {
 public:
  void Record(std::string event) { events_.push_back(std::move(event)); }
  [[nodiscard]] const std::vector<std::string>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<std::string> events_;
};

}  // namespace sixths::testing
