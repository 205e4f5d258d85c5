/*
 * Gates interstitial shows by the intervals rule and keeps a close callback for the current show.
 * A show that passes goes to this unit or, when its identifier is not valid, to the default unit
 * of the same type. Once closed, the unit runs the callback and loads again.
 */
#include "kit/AdNetworks/InterstitialAdUnit.h"

#include <utility>

#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "kit/AdNetworks/IAdUnitCaller.h"

namespace sixths {

void InterstitialAdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  _unitType = AdUnitType::interstitial;
  AdUnitDelayed::Initialize(GDPRConsent, owner);
}

void InterstitialAdUnit::Show() { Show(nullptr, false, false); }

void InterstitialAdUnit::Show(bool isForced) { Show(nullptr, isForced, false); }

void InterstitialAdUnit::Show(std::function<void()> onClosed, bool isForced, bool isSkipTimerCheck) {
  if (isSkipTimerCheck) {
    _isSkipTimeCheck = true;
  } else {
    const bool allowed = IsShowAllowed();
    // Marks the show at close too, before the caller's code, so it is recorded even when a
    // fallback unit shows the ad with its own marking turned off.
    onClosed = [inner = std::move(onClosed)] {
      IntervalsSettings::SetAdsShowed();
      if (inner) inner();
    };
    _isSkipTimeCheck = false;
    if (!allowed) {
      Log("Showing NOT ALLOWED BY INTERVALS");
      return;
    }
  }
  if (isIdentifierValid()) {
    _onClosedCurrent = std::move(onClosed);
    AdUnitDelayed::Show(isForced);
    return;
  }
  Log("(default_identifier) intervals is OK - show default ads");
  AdUnit* fallback = GetDefaultUnitSameType();
  // The intervals are settled by now, so the fallback skips them; excluding this unit stops Show
  // from calling itself without end.
  if (auto* unit = dynamic_cast<InterstitialAdUnit*>(fallback); unit != nullptr && unit != this) {
    unit->Show(std::move(onClosed), isForced, true);
  }
}

void InterstitialAdUnit::_OnAdsShowTrigger() {
  AdUnitDelayed::_OnAdsShowTrigger();
  if (!_isSkipTimeCheck) IntervalsSettings::SetAdsShowed();
}

void InterstitialAdUnit::_OnClosed() {
  AllInOneMainThreadDispatcher::Enqueue(WhileAlive([this] {
    AdUnitDelayed::_OnClosed();
    // Emptied before the call, so the callback runs once and may itself start a show that stores a
    // new one.
    if (std::function<void()> onClosed = std::exchange(_onClosedCurrent, nullptr)) onClosed();
    Load();
  }));
}

}  // namespace sixths
