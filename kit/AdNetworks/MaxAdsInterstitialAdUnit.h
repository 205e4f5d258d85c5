// An interstitial over the mediation SDK: loads and shows by its identifier, and turns the SDK's
// interstitial reports (handed to the main thread first) into the unit's transitions.
#pragma once

#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/SdkReportRelay.h"

namespace sixths {

class MaxAdsInterstitialAdUnit : public InterstitialAdUnit {
 public:
  using InterstitialAdUnit::InterstitialAdUnit;
  ~MaxAdsInterstitialAdUnit() override;

  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  void Load() override;
  void Dispose() override;

 protected:
  void _ShowAds() override;
  void _AdsNotShowedHandler() override;

 private:
  void Subscribe();
  void OnHidden();

  float tstamp = 0.f;
  SdkReportRelay sdk_;
};

}  // namespace sixths
