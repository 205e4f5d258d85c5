// A temporary, minimal owner of the ad units, until the ads manager takes their place: it holds one
// AdsSettings, gives the units its helper, log switch and allow decision, starts them when the SDK
// reports ready, and shows an interstitial or a rewarded video by unit name. Nothing else of the
// manager is here (no consent, popups, revenue events or re-initialisation); it is meant to be
// replaced whole, not extended.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "platform/engine/Behaviour.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

class InterimAdsOwner : public Behaviour, public IAdUnitCaller {
 public:
  InterimAdsOwner() = default;
  InterimAdsOwner(const InterimAdsOwner& other) : Behaviour(other) {}
  ~InterimAdsOwner() override;

  bool _isLog = true;
  bool _isShowBannerOverlay = false;
  std::string _adsEnabledKey = std::string(ADS_ENABLED_KEY_DEFAULT);
  // The allow decision; none set: allowed.
  std::function<bool()> allowChecker;

  // Takes the settings and starts the SDK; the units are initialised once it reports ready.
  void Initialize(std::unique_ptr<AdsSettings> settings, bool GDPRConsent = true);
  [[nodiscard]] bool IsInitialized() const { return _isInitialized; }
  [[nodiscard]] AdsSettings* settings() const { return settings_.get(); }
  // Disposes the units and drops the settings.
  void ResetSettings();

  // Shows the interstitial named `name` (empty or unknown: the default one). False when refused here.
  bool ShowInterstitial(const std::string& name, std::function<void()> onClosed = nullptr);
  bool ShowRewardedVideo(const std::string& name, std::function<void(bool)> onRewardVideoWatched);

  [[nodiscard]] int pausesForAds() const { return pausesForAds_; }
  [[nodiscard]] bool bannerOverlay() const { return bannerOverlay_; }

  // IAdUnitCaller
  [[nodiscard]] bool isLog() const override { return _isLog; }
  [[nodiscard]] AdNetworksHelper& helper() override { return helper_; }
  [[nodiscard]] std::string adsEnabledPlayerPrefString() const override { return _adsEnabledKey; }
  [[nodiscard]] bool IsAdsAllowed() override { return !allowChecker || allowChecker(); }
  [[nodiscard]] BannerAdUnit* GetBanner(const std::string& name) override;
  [[nodiscard]] InterstitialAdUnit* GetInterstitial(const std::string& name) override;
  [[nodiscard]] RewardedAdUnit* GetRewardedVideo(const std::string& name) override;
  void TriggerPauseForAds() override { ++pausesForAds_; }
  [[nodiscard]] bool isShowBannerOverlay() const override { return _isShowBannerOverlay; }
  void SetBannerOverlay(bool isOn) override { bannerOverlay_ = isOn; }

 protected:
  void Awake() override;
  // The SDK is started from the owner's first frame, not while the scene is being built.
  void Start() override;
  void OnDestroy() override;

 private:
  void StartUnits();
  void ConfigureAdBreak(AdUnitDelayed* unit);

  AdNetworksHelper helper_;
  std::unique_ptr<AdsSettings> settings_;
  std::shared_ptr<IMediationSdk> sdk_;
  std::uint64_t initializedSubscription_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  bool _isInitialized = false;
  bool started_ = false;
  bool _GDPRConsent = true;
  int pausesForAds_ = 0;
  bool bannerOverlay_ = false;
};

}  // namespace sixths
