// An interstitial gated by the show intervals, with a one-shot close callback. Its close work is
// always queued to the main-thread dispatcher, so it runs in the next drain whatever thread reported
// the close.
#pragma once

#include <functional>

#include "kit/AdNetworks/AdUnitDelayed.h"
#include "kit/AdNetworks/IntervalsSettings.h"

namespace sixths {

class InterstitialAdUnit : public AdUnitDelayed {
 public:
  using AdUnitDelayed::AdUnitDelayed;

  IntervalsSettings intervals;

  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  void Show() override;
  void Show(bool isForced) override;
  virtual void Show(std::function<void()> onClosed, bool isForced, bool isSkipTimerCheck);

  [[nodiscard]] float GetDelayCurrent() { return intervals.DelayCurrent(); }
  [[nodiscard]] bool IsShowAllowed() { return intervals.isAdsAllowed(); }
  [[nodiscard]] bool IsReady() { return IsLoaded() && IsShowAllowed(); }

 protected:
  void _OnClosed() override;
  void _OnAdsShowTrigger() override;

  std::function<void()> _onClosedCurrent;
  bool _isSkipTimeCheck = false;
};

}  // namespace sixths
