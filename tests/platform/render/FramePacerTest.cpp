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
      {"first frame", 0ms, 20ms},
      {"quick frame", 25ms, 15ms},          // due at 40
      {"frame ending on time", 60ms, 0ms},  // due at 60
      {"slow frame, less than one late", 90ms, 0ms},  // due at 80: late, restart from 90
      {"back on the new schedule", 95ms, 15ms},       // due at 110
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pacer.WaitAfterFrame(t0 + row.frameEnd), std::chrono::duration_cast<FramePacer::Clock::duration>(row.expectedWait));
  }
}

}  // namespace
}  // namespace sixths
