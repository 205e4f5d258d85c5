// Shared set-up of the ad unit tests: the recording mediation SDK installed, the device reachable,
// UTC time following the manual clock, and an owner component (with its dispatcher) for the units.
#pragma once

#include <memory>
#include <string>

#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/InterimAdsOwner.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "support/EngineFixture.h"
#include "support/RecordingMediationSdk.h"

namespace sixths::testing {

class AdsFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    sdk = std::make_shared<test::RecordingMediationSdk>();
    IMediationSdk::Install(sdk);
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
    // 2026-01-01 00:00:00 UTC plus the clock's unscaled seconds.
    const DateTime base(DateTime::UNIX_EPOCH_TICKS + 1'767'225'600LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
    DateTime::SetUtcNowSource([base] { return base.AddSeconds(Time::unscaledTimeAsDouble()); });
    owner = GameObject::Create("Ads")->AddComponent<InterimAdsOwner>();
  }
  void TearDown() override {
    // Units are disposed before the SDK double goes away.
    if (owner != nullptr) owner->ResetSettings();
    sdk->Drain();
    Reachability::Force(std::nullopt);
    IMediationSdk::Install(nullptr);
    EngineFixture::TearDown();
  }

  // Waits for the SDK's reports posted so far, then runs `frames` frames (drains of the dispatcher).
  void Pump(int frames = 1) {
    sdk->Drain();
    StepFrames(frames);
  }

  // Settings with one default unit per format, the ids given (empty: no unit of that format).
  static std::unique_ptr<AdsSettings> MakeSettings(const std::string& banner, const std::string& inter,
                                                   const std::string& rewarded) {
    auto settings = std::make_unique<AdsSettings>();
    if (!banner.empty()) settings->_bannerUnits._adUnit = std::make_unique<MaxAdsBannerUnit>("", banner);
    if (!inter.empty()) settings->_interstitialUnits._adUnit = std::make_unique<MaxAdsInterstitialAdUnit>("", inter);
    if (!rewarded.empty()) settings->_rewardedVideoUnits._adUnit = std::make_unique<MaxAdsRewardedAdUnit>("", rewarded);
    return settings;
  }

  // Gives the owner the settings and reports the SDK ready; the units are initialised in the next frame.
  void StartOwner(std::unique_ptr<AdsSettings> settings) {
    owner->Initialize(std::move(settings));
    sdk->ReportInitialized();
    Pump(1);
  }

  std::shared_ptr<test::RecordingMediationSdk> sdk;
  InterimAdsOwner* owner = nullptr;
};

}  // namespace sixths::testing
