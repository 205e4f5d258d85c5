// A banner over the mediation SDK: every load destroys the SDK's banner and creates it anew (the SDK
// then loads it by itself); shows set the placement and show it, hides hide it.
#pragma once

#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/SdkReportRelay.h"

namespace sixths {

class MaxAdsBannerUnit : public BannerAdUnit {
 public:
  using BannerAdUnit::BannerAdUnit;
  ~MaxAdsBannerUnit() override;

  static constexpr float BANNER_WIDTH = 320.f;

  [[nodiscard]] static BannerPosition ConvertPosition(Position position);
  [[nodiscard]] BannerPosition position() const { return ConvertPosition(adPosition); }
  [[nodiscard]] bool isBannerCreated() const { return _isBannerCreated; }

  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  void Load() override;
  void Hide() override;
  void Dispose() override;

 protected:
  void _ShowAds() override;
  void _AdsNotShowedHandler() override;

 private:
  void Subscribe();
  void Destroy();
  void Create();

  bool _isBannerCreated = false;
  SdkReportRelay sdk_;
};

}  // namespace sixths
