#include "platform/render/FramePacer.h"

#include <gtest/gtest.h>

namespace sixths {
namespace {

using namespace std::chrono_literals;

TEST(FramePacerTest, WaitsOutTheRestOfEachFrameAndResynchronisesWhenLate) {
  FramePacer pacer(50.0);  // 20 ms frames
  const auto t0 = FramePacer::Clock::time_point{} + 1s;
  struct Row {
    const char* name;
    std::chrono::milliseconds frameEnd;  // since t0
    std::chrono::milliseconds expectedWait;
  };
  const Row rows[] = {
      {"first frame: not held back", 0ms, 0ms},
      {"quick frame", 5ms, 15ms},           // due at 20
      {"frame ending on time", 40ms, 0ms},  // due at 40
      {"slow frame", 70ms, 0ms},            // due at 60: late, restart from 70
      {"back on the new schedule", 75ms, 15ms},  // due at 90
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pacer.WaitAfterFrame(t0 + row.frameEnd), std::chrono::duration_cast<FramePacer::Clock::duration>(row.expectedWait));
  }
}

}  // namespace
}  // namespace sixths
