// A full-screen ad that may be preceded by the ad-break screen with its countdown, and that restarts
// the interval clock when it closes.
#pragma once

#include <optional>

#include "kit/AdNetworks/AdUnit.h"
#include "kit/AdNetworks/LoadingScreenTimings.h"

namespace sixths {

class AdUnitDelayed : public AdUnit {
 public:
  using AdUnit::AdUnit;

  bool _isShowAdsBreakPopup = false;
  bool _isAdsBreakCustomTimings = false;
  AdsLoadingScreenTimings _adsBreakTimings;

  [[nodiscard]] bool isShowAdBreakPopup() const { return _isShowAdsBreakPopup; }
  // This unit's own ad-break timings, or nothing (the screen then uses its own).
  [[nodiscard]] const AdsLoadingScreenTimings* adsBreakingTimingsCurrent() const {
    return _isAdsBreakCustomTimings ? &_adsBreakTimings : nullptr;
  }

  using AdUnit::Show;
  void Show(bool isForced) override;
  // A load report that arrives while the ad is on screen (the answer to an earlier second request)
  // is ignored: the close decides what comes next and reloads.
  void OnLoaded() override;
  void OnLoadingFailed() override;

 protected:
  void _OnClosed() override;
};

}  // namespace sixths
