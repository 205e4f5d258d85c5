/*
 * Clicks the collection button with no ads manager, with a manager lacking an interstitial unit,
 * and with one that has it. The evidence is the captured log: a request leaves a "Show
 * Interstitial" line. In the first two cases the button must stay silent, and the first click must
 * still open the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/MainController.h"
#include "platform/engine/GameObject.h"
#include "tests/kit/AdNetworks/ManagerFixture.h"

namespace sixths::testing {
namespace {

// The collection button asks the manager singleton for an interstitial, only when it has one.
class CollectionAdsTest : public ManagerFixture {
 protected:
  [[nodiscard]] bool InterstitialAsked() const {
    const auto lines = LogLines();
    // A match anywhere in the captured log counts, so a test expecting a request has to clear
    // earlier lines first.
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find("Show Interstitial") != std::string::npos; });
  }
  MainController& Controller() {
    auto* controller = GameObject::Create("MainController")->AddComponent<MainController>();
    controller->collectionScreen = GameObject::Create("CollectionScreen");
    // Hidden first, so that finding it active later proves the click opened it.
    controller->collectionScreen->SetActive(false);
    StepFrames(1);
    return *controller;
  }
};

TEST_F(CollectionAdsTest, TheCollectionButtonAsksForAnInterstitialOnlyWhenTheManagerHasOne) {
  MainController& controller = Controller();
  controller.OnCollectionButtonClick();
  EXPECT_TRUE(controller.collectionScreen->activeSelf());
  EXPECT_FALSE(InterstitialAsked());
  EXPECT_EQ(AdNetworksManager::Existing(), nullptr);  // opening the collection makes no manager

  MakeManager([](AdNetworksManager& m) { m.settingsDefault = MakeSettings(BANNER_ID, "", REWARDED_ID); });
  BringUp();
  controller.OnCollectionButtonClick();
  EXPECT_FALSE(InterstitialAsked());
  AdNetworksManager::Existing()->Reset();
  sdk->Drain();
}

TEST_F(CollectionAdsTest, WithAnInterstitialUnitTheButtonAsksForIt) {
  MainController& controller = Controller();
  MakeManager();
  BringUp();
  // Drops the lines from bringing the manager up, so only the click can satisfy the check.
  ClearLog();
  controller.OnCollectionButtonClick();
  EXPECT_TRUE(InterstitialAsked());
}

}  // namespace
}  // namespace sixths::testing
