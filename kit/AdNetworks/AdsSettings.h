// One ads configuration: a banner set, an interstitial set and a rewarded set, initialised and
// disposed together by their owner.
#pragma once

#include <string>

#include "kit/AdNetworks/AdUnits.h"
#include "kit/AdNetworks/MaxAdsBannerUnit.h"
#include "kit/AdNetworks/MaxAdsInterstitialAdUnit.h"
#include "kit/AdNetworks/MaxAdsRewardedAdUnit.h"

namespace sixths {

using AdUnitsBanners = AdUnits<MaxAdsBannerUnit>;
using AdUnitsInterstitials = AdUnits<MaxAdsInterstitialAdUnit>;

class AdUnitsRewardeds : public AdUnits<MaxAdsRewardedAdUnit> {
 public:
  [[nodiscard]] int countersReward() const { return Sum([](MaxAdsRewardedAdUnit& u) { return u.counterReward(); }); }
};

class AdsSettings {
 public:
  AdUnitsBanners _bannerUnits;
  AdUnitsInterstitials _interstitialUnits;
  AdUnitsRewardeds _rewardedVideoUnits;

  [[nodiscard]] AdUnitsBanners& bannerUnits() { return _bannerUnits; }
  [[nodiscard]] AdUnitsInterstitials& interstitialUnits() { return _interstitialUnits; }
  [[nodiscard]] AdUnitsRewardeds& rewardedVideoUnits() { return _rewardedVideoUnits; }

  void Initialize(bool GDPRConcent, IAdUnitCaller* caller);
  void Dispose();

  [[nodiscard]] bool isNotReadyDebug() const { return _isDebug; }
  void SetNotReadyDebug(bool value);
  // "b_" + default identifier (or "0") + "_c_" + custom count, for each set in order.
  [[nodiscard]] std::string ID() const;

 private:
  bool _isDebug = false;
};

}  // namespace sixths
