// A rewarded video over the mediation SDK: two load requests per load (one at once, one after the
// helper's delay), the reward taken only from a report for this unit after the ad was displayed,
// and the result handed to the requester once when the ad is hidden.
#pragma once

#include "kit/AdNetworks/RewardedAdUnit.h"
#include "kit/AdNetworks/SdkReportRelay.h"

namespace sixths {

class MaxAdsRewardedAdUnit : public RewardedAdUnit {
 public:
  using RewardedAdUnit::RewardedAdUnit;
  ~MaxAdsRewardedAdUnit() override;

  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  void Load() override;
  using RewardedAdUnit::Show;
  void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) override;
  void Dispose() override;

 protected:
  void _ShowAds() override;
  void _AdsNotShowedHandler() override;

 private:
  void Subscribe();
  void OnDisplayFailed(const Error& error);

  SdkReportRelay sdk_;
};

}  // namespace sixths
