/*
 * Runs a camera through a table of screen sizes, densities and banner positions to check that its
 * view makes room for an ad banner. Each row goes through three stages: no manager at all, banner
 * shown, banner hidden again. The probe is where the world heights -7.5 and 7.5 land on the
 * screen, compared with the height BannerOverlay reports, so the expected values follow the
 * overlay instead of fixed pixels.
 */
#include "game/BannerRoom.h"

#include <gtest/gtest.h>

#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/BannerOverlay.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"
#include "tests/kit/AdNetworks/ManagerFixture.h"

namespace sixths::testing {
namespace {

class BannerRoomTest : public ManagerFixture {
 protected:
  void TearDown() override {
    // Screen size and density are set through static calls, so they are put back here or they
    // would carry over into the next test.
    Screen::Reset();
    ManagerFixture::TearDown();
  }
};

// The view's whole base height, 2 × 7.5 units, lies in the part of the screen the banner leaves.
TEST_F(BannerRoomTest, TheBaseViewFitsBesideTheBannerAtEverySize) {
  struct Row {
    int width, height;
    float dpi;
    BannerAdUnit::Position position;
  };
  const Row rows[] = {{1080, 2340, 320.f, BannerAdUnit::Position::Bottom},
                      {432, 936, 96.f, BannerAdUnit::Position::Bottom},
                      {1600, 900, 160.f, BannerAdUnit::Position::Bottom},
                      {720, 1280, 240.f, BannerAdUnit::Position::Top}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width * 10000 + row.height);
    // The first check of a row needs a world without a manager, and the previous row made one, so
    // the fixture is restarted.
    TearDown();
    SetUp();
    Screen::SetSize(row.width, row.height);
    Screen::SetDpi(row.dpi);
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = 7.5f;
    camera->gameObject()->AddComponent<BannerRoom>()->view = camera;
    StepFrames(2);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);  // no manager, no banner: the whole screen

    MakeManager([&](AdNetworksManager& m) {
      m.isShowBannerOverlayAlways = false;
      m.settingsDefault->_bannerUnits._adUnit->adPosition = row.position;
    });
    BringUp();
    AdNetworksManager::Current()->ShowBanner("", "", false);
    Pump(2);
    const float banner = BannerOverlay::BannerHeight();
    // Screen y grows upwards from the bottom edge: in the first row -7.5 must land at the banner's
    // height and 7.5 at 2340.
    const float bottom = camera->WorldToScreenPoint({0.f, -7.5f}).y;
    const float top = camera->WorldToScreenPoint({0.f, 7.5f}).y;
    if (row.position == BannerAdUnit::Position::Bottom) {
      EXPECT_NEAR(bottom, banner, 0.05f);
      EXPECT_NEAR(top, static_cast<float>(row.height), 0.05f);
    } else {
      EXPECT_NEAR(bottom, 0.f, 0.05f);
      EXPECT_NEAR(top, static_cast<float>(row.height) - banner, 0.05f);
    }

    AdNetworksManager::Current()->HideBanner();
    StepFrames(1);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);
    EXPECT_NEAR(camera->WorldToScreenPoint({0.f, -7.5f}).y, 0.f, 0.05f);
  }
}

}  // namespace
}  // namespace sixths::testing
