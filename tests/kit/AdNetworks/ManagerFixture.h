// Shared set-up of the tests that go through the ads manager as the game does: the recording
// mediation SDK, analytics and native popups installed, the device reachable, and a manager made the
// way the scene makes it (fields set before it wakes), with one default unit per format.
#pragma once

#include <memory>
#include <string>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/INativePopupPlugin.h"
#include "support/EngineFixture.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingMediationSdk.h"
#include "support/ScriptedNativePopups.h"

namespace sixths::testing {

class ManagerFixture : public EngineFixture {
 protected:
  static constexpr const char* BANNER_ID = "banner-1";
  static constexpr const char* INTER_ID = "inter-1";
  static constexpr const char* REWARDED_ID = "rewarded-1";

  void SetUp() override {
    EngineFixture::SetUp();
    sdk = std::make_shared<test::RecordingMediationSdk>();
    IMediationSdk::Install(sdk);
    analytics = std::make_shared<test::RecordingAnalytics>();
    IFirebaseAnalytics::Install(analytics);
    popups = std::make_shared<test::ScriptedNativePopups>();
    INativePopupPlugin::Install(popups);
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    // The units let go of the SDK double before it goes away.
    if (AdNetworksManager* live = AdNetworksManager::Existing()) live->Reset();
    sdk->Drain();
    Reachability::Force(std::nullopt);
    IMediationSdk::Install(nullptr);
    IFirebaseAnalytics::Install(nullptr);
    INativePopupPlugin::Install(nullptr);
    EngineFixture::TearDown();
  }

  static std::shared_ptr<AdsSettings> MakeSettings(const std::string& banner = BANNER_ID,
                                                   const std::string& inter = INTER_ID,
                                                   const std::string& rewarded = REWARDED_ID) {
    auto settings = std::make_shared<AdsSettings>();
    if (!banner.empty()) settings->_bannerUnits._adUnit = std::make_unique<MaxAdsBannerUnit>("", banner);
    if (!inter.empty()) settings->_interstitialUnits._adUnit = std::make_unique<MaxAdsInterstitialAdUnit>("", inter);
    if (!rewarded.empty()) settings->_rewardedVideoUnits._adUnit = std::make_unique<MaxAdsRewardedAdUnit>("", rewarded);
    return settings;
  }

  // The manager as the scene makes it: `configure` sets its fields, then it wakes.
  template <typename F>
  AdNetworksManager* MakeManager(F&& configure) {
    GameObject* object = GameObject::Create("AdNetworksManager");
    object->SetActive(false);
    auto* made = object->AddComponent<AdNetworksManager>();
    made->settingsDefault = MakeSettings();
    configure(*made);
    object->SetActive(true);
    return made;
  }
  AdNetworksManager* MakeManager() {
    return MakeManager([](AdNetworksManager&) {});
  }

  // Waits for the SDK's reports posted so far, then runs `frames` frames.
  void Pump(int frames = 1) {
    sdk->Drain();
    StepFrames(frames);
  }
  // Reports the SDK ready and runs the manager through its completion and the units' first loads
  // (sent a second after it), every load answered.
  void BringUp() {
    sdk->autoAnswer = true;
    sdk->ReportInitialized();
    StepSeconds(1.6);
    Pump(3);
  }

  std::shared_ptr<test::RecordingMediationSdk> sdk;
  std::shared_ptr<test::RecordingAnalytics> analytics;
  std::shared_ptr<test::ScriptedNativePopups> popups;
};

}  // namespace sixths::testing
