#include <gtest/gtest.h>

#include "game/CanvasRefiner.h"
#include "game/SafeZoneMover.h"

namespace sixths {
namespace {

using State = SafeZoneMover::ScreenState;

TEST(ScreenFittingTest, SafeZoneFitsTheReportedAreaOrEstimatesTheNotch) {
  constexpr float K = 0.5f;  // canvas half the screen's height in units
  struct Row {
    const char* name;
    State screen;
    Vector2 position;
    Vector2 size;
  };
  const Row rows[] = {
      {"tall phone reporting the whole screen: the top loses 3.52 %", {1080, 2340, Rect(0, 0, 1080, 2340), ScreenOrientation::Portrait},
       {0, 0}, {1080 * K, (2340 - 2340 * 0.0352f) * K}},
      {"1080 x 1920 is less than twice as tall: no estimate", {1080, 1920, Rect(0, 0, 1080, 1920), ScreenOrientation::Portrait},
       {0, 0}, {1080 * K, 1920 * K}},
      {"a reported top inset is used as reported", {1080, 2340, Rect(0, 0, 1080, 2250), ScreenOrientation::Portrait},
       {0, 0}, {1080 * K, 2250 * K}},
      {"reported bottom inset moves the rectangle up", {1080, 2340, Rect(0, 60, 1080, 2190), ScreenOrientation::Portrait},
       {0, 60 * K}, {1080 * K, 2190 * K}},
      {"upside down with no bottom inset: the estimate moves it up", {1080, 2340, Rect(0, 0, 1080, 2340), ScreenOrientation::PortraitUpsideDown},
       {0, 2340 * 0.0352f * K}, {1080 * K, (2340 - 2340 * 0.0352f) * K}},
      {"landscape left: the left edge and the width take the estimate", {2340, 1080, Rect(0, 0, 2340, 1080), ScreenOrientation::LandscapeLeft},
       {2340 * 0.0352f * K, 0}, {(2340 - 2340 * 0.0352f) * K, 1080 * K}},
      {"landscape right: only the width", {2340, 1080, Rect(0, 0, 2340, 1080), ScreenOrientation::LandscapeRight},
       {0, 0}, {(2340 - 2340 * 0.0352f) * K, 1080 * K}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto fit = SafeZoneMover::Compute(row.screen, static_cast<float>(row.screen.height) * K);
    EXPECT_NEAR(fit.position.x, row.position.x, 0.01f);
    EXPECT_NEAR(fit.position.y, row.position.y, 0.01f);
    EXPECT_NEAR(fit.size.x, row.size.x, 0.01f);
    EXPECT_NEAR(fit.size.y, row.size.y, 0.01f);
  }
  EXPECT_NEAR(SafeZoneMover::GetOffsetEstimated({1080, 2340, {}, ScreenOrientation::Portrait}), 82.368f, 0.001f);
}

TEST(ScreenFittingTest, CanvasReferenceHeightFollowsTheViewWidth) {
  struct Row {
    float halfWidth;
    float height;
  };
  const Row rows[] = {{4.0f, 2200.f}, {3.46f, 2200.f}, {3.11f, 2463.5f}, {2.76f, 2727.f}, {2.0f, 2727.f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.halfWidth);
    EXPECT_NEAR(CanvasRefiner::ReferenceHeight(row.halfWidth), row.height, 0.01f);
  }
}

}  // namespace
}  // namespace sixths
