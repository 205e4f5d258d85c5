/*
 * Checks the dark strip that lies along the banner's edge of the screen, and the text window that
 * covers the whole screen. The strip tests bring the ads manager up, show a banner and run a few
 * frames, after which the overlay is found as a child of the manager. Its panel is compared with
 * the banner's state and position on a screen of fixed size. The strip follows the banner by
 * periodic checks, so the tests step just past one check before they look.
 */
#include "kit/AdNetworks/BannerOverlay.h"

#include <gtest/gtest.h>

#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/UIHelper.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/kit/AdNetworks/ManagerFixture.h"

namespace sixths::testing {
namespace {

class BannerOverlayTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // The geometry expected below, such as a strip 1080 wide that ends at 2340, rests on this
    // screen.
    Screen::SetSize(1080, 2340);
    Screen::SetDpi(320.f);
  }
  void TearDown() override {
    Screen::Reset();
    ManagerFixture::TearDown();
  }

  // The overlay the manager made, once its banner was shown.
  static BannerOverlay* Overlay(AdNetworksManager& manager) {
    // Gives null until the manager has made the object, so the tests assert on the result before
    // using it.
    Transform* object = manager.transform()->Find(BannerOverlay::OBJECT_NAME);
    return object != nullptr ? object->gameObject()->GetComponent<BannerOverlay>() : nullptr;
  }
  static RectTransform* Strip(BannerOverlay& overlay) {
    // Needs a panel that exists already; the caller has to check overlay._panel first.
    Transform* strip = overlay._panel->transform()->Find(BannerOverlay::IMAGE_NAME);
    return strip != nullptr ? dynamic_cast<RectTransform*>(strip) : nullptr;
  }
};

TEST_F(BannerOverlayTest, TheStripFollowsTheBannerWithinAQuarterSecond) {
  // With this switch off, the strip has to come and go with the banner, which is what the test
  // watches.
  AdNetworksManager* manager = MakeManager([](AdNetworksManager& m) { m.isShowBannerOverlayAlways = false; });
  BringUp();
  AdNetworksManager::Current()->ShowBanner("", "", false);
  Pump(4);
  BannerOverlay* overlay = Overlay(*manager);
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->_panel);
  EXPECT_TRUE(LogContains(BannerOverlay::LOG_LINE));
  EXPECT_TRUE(overlay->_panel->activeInHierarchy());
  EXPECT_EQ(overlay->_panel->GetComponent<Canvas>()->sortingOrder, BannerOverlay::CANVAS_ORDER);

  // The banner goes away behind the manager's back: the strip follows at the next check.
  manager->banner()->Hide();
  // No frame has run since the Hide, so the panel has had no chance to notice it. The extra 0.02 s
  // in the next step carries the clock past the check.
  EXPECT_TRUE(overlay->_panel->activeSelf());
  StepSeconds(BannerOverlay::CHECK_SECONDS + 0.02);
  EXPECT_FALSE(overlay->_panel->activeSelf());
  AdNetworksManager::Current()->ShowBanner("", "", false);
  Pump(2);
  StepSeconds(BannerOverlay::CHECK_SECONDS + 0.02);
  EXPECT_TRUE(overlay->_panel->activeInHierarchy());
  AdNetworksManager::Current()->HideBanner();
  // Hiding through the manager takes effect at once, with no check to wait for, unlike the Hide on
  // the banner itself above.
  EXPECT_FALSE(overlay->_panel->activeInHierarchy());
}

TEST_F(BannerOverlayTest, StripLiesOnTheBannersEdgeAndIsItsHeight) {
  for (const auto position : {BannerAdUnit::Position::Bottom, BannerAdUnit::Position::Top}) {
    SCOPED_TRACE(static_cast<int>(position));
    // Each position needs a scene of its own. The first pass tears down what the framework set up,
    // and the framework tears down the last one, so the calls stay paired.
    TearDown();
    SetUp();
    AdNetworksManager* manager = MakeManager([position](AdNetworksManager& m) {
      m.settingsDefault->_bannerUnits._adUnit->adPosition = position;
    });
    BringUp();
    AdNetworksManager::Current()->ShowBanner("", "", false);
    Pump(4);
    BannerOverlay* overlay = Overlay(*manager);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->_panel);
    RectTransform* strip = Strip(*overlay);
    ASSERT_NE(strip, nullptr);
    EXPECT_NEAR(BannerOverlay::BannerHeight(), 99.92f, 0.01f);
    const Rect rect = strip->WorldRect();
    EXPECT_NEAR(rect.width, 1080.f, 0.01f);
    EXPECT_NEAR(rect.height, BannerOverlay::BannerHeight(), 0.01f);
    // The y axis points up: a bottom strip begins at 0 and a top strip ends at the screen height
    // of 2340.
    if (position == BannerAdUnit::Position::Bottom) {
      EXPECT_NEAR(rect.yMin(), 0.f, 0.01f);
    } else {
      EXPECT_NEAR(rect.yMax(), 2340.f, 0.01f);
    }
    const Image* image = strip->gameObject()->GetComponent<Image>();
    EXPECT_FLOAT_EQ(image->color.a, BannerOverlay::ALPHA);
    EXPECT_FLOAT_EQ(image->color.r, 0.f);
  }
}

TEST_F(BannerOverlayTest, NoPanelWhileTheManagerIsNotInitialised) {
  AdNetworksManager* manager = MakeManager();
  GameObject* object = GameObject::Create("BannerOverlay", manager->transform());
  // BringUp is not called, so the manager never gets initialised. The overlay then has to stay
  // idle: no panel, no log line, and its object keeps the name given here.
  auto* overlay = object->AddComponent<BannerOverlay>();
  StepSeconds(2.0);
  EXPECT_FALSE(overlay->_panel);
  EXPECT_EQ(object->name(), "BannerOverlay");
  EXPECT_FALSE(LogContains(BannerOverlay::LOG_LINE));
}

TEST_F(BannerOverlayTest, UnhideableWindowDimsTheScreenUnderABoxOfText) {
  auto* helper = GameObject::Create("UIHelper")->AddComponent<UIHelper>();
  const Sprite& first = helper->spriteZero();
  // The same address twice shows that the sprite is made once and kept, which the backdrop's
  // sprite check below also relies on.
  EXPECT_EQ(&helper->spriteZero(), &first);
  helper->ShowUnhideableWindow("Please update the game");
  StepFrames(1);
  const Canvas* canvas = Object::FindObjectOfType<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, UIHelper::CANVAS_ORDER);
  Transform* root = canvas->transform();
  // The backdrop is the first child and the box the second, which puts the box on top of it; the
  // text sits inside the box.
  ASSERT_EQ(root->childCount(), 2);
  const auto* backdrop = dynamic_cast<RectTransform*>(root->GetChild(0));
  EXPECT_EQ(backdrop->sizeDelta(), Vector2(1080.f, 2340.f));
  EXPECT_EQ(backdrop->gameObject()->GetComponent<Image>()->sprite, first);
  EXPECT_FLOAT_EQ(backdrop->gameObject()->GetComponent<Image>()->color.a, UIHelper::BACKDROP_ALPHA);
  const Text* text = root->GetChild(1)->GetChild(0)->gameObject()->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Please update the game");
  EXPECT_EQ(text->fontSize, UIHelper::WINDOW_FONT_SIZE);
}

}  // namespace
}  // namespace sixths::testing
