// `--trace-startup` in a real window: one line per start-up step, in order, ending at the first
// frame on screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "SixthsProcess.h"
#include "support/Display.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

// Both times are in milliseconds, in the order in which the line prints them.
struct TraceLine {
  double sinceStart = 0;
  double own = 0;
  std::string step;
};

// "startup:    21.02 ms    +0.14 ms  step" lines; the header line has no times and is left out.
std::vector<TraceLine> TraceLines(const std::string& err) {
  std::vector<TraceLine> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("startup: ", 0) != 0) continue;
    TraceLine parsed;
    // Room for the two characters that %2s may store and the terminating null.
    char ms1[3] = {};
    char ms2[3] = {};
    int used = 0;
    // %n does not count towards the result, so a full match gives 4; the header fails at its first
    // number. The blank before %n swallows the spaces, so used is the index where the step's name
    // starts.
    if (std::sscanf(line.c_str(), "startup: %lf %2s %lf %2s %n", &parsed.sinceStart, ms1, &parsed.own, ms2, &used) != 4) {
      continue;
    }
    parsed.step = line.substr(static_cast<std::size_t>(used));
    lines.push_back(parsed);
  }
  return lines;
}

TEST(StartupTraceTest, EveryStepToTheFirstFrameIsTimedInOrder) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  TempDirectory data;
  const ProcessOutcome outcome =
      RunSixths({"--data-dir", data.Path().string(), "--window", "270x585", "--seconds", "0.3", "--trace-startup"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<TraceLine> lines = TraceLines(outcome.err);
  ASSERT_GE(lines.size(), 6u) << outcome.err;

  std::vector<std::string> steps;
  double previous = 0;
  for (const TraceLine& line : lines) {
    steps.push_back(line.step);
    // Equal times are allowed, since two quick steps can round to the same hundredth.
    EXPECT_GE(line.sinceStart, previous) << line.step;
    EXPECT_GE(line.own, 0) << line.step;
    previous = line.sinceStart;
  }
  // Only the presence of these steps is required here; further steps may appear, and the order is
  // covered by the rising times and the check of the last step.
  EXPECT_THAT(steps, ::testing::IsSupersetOf({"preferences opened", "window opened", "game scene built"}));
  EXPECT_EQ(steps.back(), "first frame on screen") << "nothing is traced after the first frame";
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("Window: first frame on screen"));
}

TEST(StartupTraceTest, WithoutTheOptionNothingIsTraced) {
  TempDirectory data;
  const ProcessOutcome outcome = RunSixths({"--data-dir", data.Path().string(), "--headless", "--seconds", "0.1"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // The output is searched whole, so even a header line without times would fail this.
  EXPECT_THAT(outcome.err, ::testing::Not(::testing::HasSubstr("startup:")));
}

}  // namespace
}  // namespace sixths
