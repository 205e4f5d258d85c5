/*
 * Checks how an impact becomes a short shake of the view, and that the mode given at construction
 * decides whether it does. The tests supply the time themselves, so nothing waits.
 */
#include "platform/sdk/DesktopHaptics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdk/Haptics.h"

namespace sixths {
namespace {

TEST(DesktopHapticsTest, ImpactShakesTheViewBrieflyAndSettles) {
  double now = 10.0;
  auto haptics = std::make_shared<DesktopHaptics>([&] { return now; });
  IHaptics::Install(haptics);
  Haptics::HeavyImpact();
  const PixelSize output{1080, 2340};
  float largest = 0.0f;
  // Samples the shake at 60 frames per second and keeps the largest offset, since one sample may
  // fall where the view is near its centre.
  for (double t = 0.0; t < ViewShake::HEAVY_SECONDS; t += 1.0 / 60.0) {
    largest = std::max(largest, std::abs(haptics->Shake().Offset(now + t, output).x));
  }
  // The amplitude is a fraction of the output width, here 1080 pixels.
  EXPECT_GT(largest, 0.5f * ViewShake::HEAVY_AMPLITUDE * 1080);
  EXPECT_LE(largest, ViewShake::HEAVY_AMPLITUDE * 1080 + 0.01f);
  EXPECT_EQ(haptics->Shake().Offset(now + ViewShake::HEAVY_SECONDS + 0.001, output), (PixelPoint{}));
  // The installed object is global and its clock refers to the local variable now, so it must be
  // removed before the test returns.
  IHaptics::Install(nullptr);
}

TEST(DesktopHapticsTest, ModesDecideWhatAnImpactDoes) {
  struct Row {
    HapticsMode mode;
    const char* name;
    bool shakes;
  };
  const Row rows[] = {{HapticsMode::Shake, "shake", true}, {HapticsMode::Log, "log", false}, {HapticsMode::Off, "off", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DesktopHaptics::ParseMode(row.name), row.mode);
    DesktopHaptics haptics([] { return 1.0; }, row.mode);
    haptics.LightImpact();
    // The impact is counted in each mode, even when it has no visible effect.
    EXPECT_EQ(haptics.ImpactCount(), 1);
    EXPECT_EQ(haptics.Shake().IsActive(1.01), row.shakes);
  }
  EXPECT_EQ(DesktopHaptics::ParseMode("loud"), std::nullopt);
}

TEST(DesktopHapticsTest, LightImpactDoesNotCutShortAHeavyOne) {
  ViewShake shake;
  shake.Start(ImpactStrength::Heavy, 0.0);
  shake.Start(ImpactStrength::Light, 0.05);
  EXPECT_TRUE(shake.IsActive(0.2));  // the light one alone would have ended at 0.17
  shake.Start(ImpactStrength::Light, 0.28);  // nearly over: the light one takes over
  // A light shake lasts 0.12 s, so this one runs until 0.40.
  EXPECT_TRUE(shake.IsActive(0.35));
}

}  // namespace
}  // namespace sixths
