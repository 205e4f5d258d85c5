/*
 * Checks how the interface is fitted to the screen, first as plain calculations and then in a
 * running scene. SafeZoneMover::Compute turns a screen state and a canvas height into the position
 * and size of the safe rectangle, and CanvasRefiner::ReferenceHeight turns half the camera's view
 * width into a canvas height. The scene test joins the two: the refined height feeds the safe
 * zone, so a change of canvas or window has to reach the zone within one frame.
 */
#include <gtest/gtest.h>

#include "game/CanvasRefiner.h"
#include "game/SafeZoneMover.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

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
  // The estimate applies when the reported area shows no inset and the long side is at least about
  // twice the short one. For 1080 x 2340 it is 2340 * 0.0352 = 82.368 pixels, leaving 2257.632
  // pixels, or 1128.816 canvas units at K = 0.5. At 1080 x 1920 the ratio is about 1.78, so the
  // full height stays.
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
    // The canvas height sets the scale from pixels to units: 2340 pixels on a canvas 1170 units
    // high gives 0.5 units per pixel, on both axes.
    const auto fit = SafeZoneMover::Compute(row.screen, static_cast<float>(row.screen.height) * K);
    EXPECT_NEAR(fit.position.x, row.position.x, 0.01f);
    EXPECT_NEAR(fit.position.y, row.position.y, 0.01f);
    EXPECT_NEAR(fit.size.x, row.size.x, 0.01f);
    EXPECT_NEAR(fit.size.y, row.size.y, 0.01f);
  }
  // The estimate itself is in screen pixels, before any canvas scaling.
  EXPECT_NEAR(SafeZoneMover::GetOffsetEstimated({1080, 2340, {}, ScreenOrientation::Portrait}), 82.368f, 0.001f);
}

TEST(ScreenFittingTest, CanvasReferenceHeightFollowsTheViewWidth) {
  struct Row {
    float halfWidth;
    float height;
  };
  // The height is held at 2200 for wide views and at 2727 for narrow ones. Between them it rises
  // as the view narrows: 3.11 lies halfway from 3.46 to 2.76, so the result is halfway too, 2200 +
  // 527 / 2 = 2463.5.
  const Row rows[] = {{4.0f, 2200.f}, {3.46f, 2200.f}, {3.11f, 2463.5f}, {2.76f, 2727.f}, {2.0f, 2727.f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.halfWidth);
    EXPECT_NEAR(CanvasRefiner::ReferenceHeight(row.halfWidth), row.height, 0.01f);
  }
}

class SafeZoneRefitTest : public testing::EngineFixture {};

// The refiner sets a new reference height on its first frame, after the safe zone's first fit; the
// zone must follow it (and a resized window) at once, not only at its 1 s and 3 s refits.
TEST_F(SafeZoneRefitTest, TheZoneFollowsTheCanvasAndTheScreenWithinTheFrame) {
  Screen::SetSize(360, 900);
  auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
  // The orthographic size is half the view height, so half the width is 7.5 * 360 / 900 = 3.0.
  // That lies between the two limits, where the reference height reacts to the window's shape.
  camera->orthographicSize = 7.5f;
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080.f, 2200.f});
  // A match of 1 scales by height alone, which makes the canvas height equal to the reference
  // height and lets the test pass that height straight to Compute.
  scaler->SetMatchWidthOrHeight(1.f);
  root->AddComponent<CanvasRefiner>()->canvasScaler = scaler;
  GameObject* zone = GameObject::Create("SafeArea", root->transform());
  zone->AddComponent<RectTransform>();
  zone->AddComponent<SafeZoneMover>();
  const auto zoneRect = [&] { return zone->GetComponent<RectTransform>()->sizeDelta(); };

  StepFrames(1);
  const float refined = CanvasRefiner::ReferenceHeight(7.5f * 360.f / 900.f);
  // Without this the next check would prove little: a zone still fitted to the initial 2200 would
  // pass if refining left the height unchanged.
  ASSERT_GT(refined, 2200.f);
  EXPECT_NEAR(zoneRect().y, SafeZoneMover::Compute(State::Current(), refined).size.y, 0.5f);

  // The proportions change as well as the size, so half the view width becomes about 3.07 and both
  // the canvas height and the pixel scale have to be taken anew.
  Screen::SetSize(450, 1100);
  StepFrames(1);
  const float resized = CanvasRefiner::ReferenceHeight(7.5f * 450.f / 1100.f);
  EXPECT_NEAR(zoneRect().x, SafeZoneMover::Compute(State::Current(), resized).size.x, 0.5f);
  EXPECT_NEAR(zoneRect().y, SafeZoneMover::Compute(State::Current(), resized).size.y, 0.5f);
}

}  // namespace
}  // namespace sixths
