/*
 * Puts the ad-break screen between a show request and the ad: Show hands the screen two
 * continuations, one that marks the unit as showing and starts the ad, one that reports it as not
 * shown. While the stored status is showing, load reports are dropped. Closing hides the screen
 * and restarts the interval clock before the base class handles the close.
 */
#include "kit/AdNetworks/AdUnitDelayed.h"

#include "kit/AdNetworks/AdsIntervals.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"

namespace sixths {

void AdUnitDelayed::Show(bool isForced) {
  LoadingScreenPopup* screen = LoadingScreenPopup::instance();
  if (screen == nullptr) {
    AdUnit::Show(isForced);
    return;
  }
  if (isForced || IsLoaded()) {
    Log("Show with spinner...");
    // WhileAlive wraps both continuations because the unit may be disposed before the screen calls
    // back.
    screen->Show(
        this,
        WhileAlive([this] {
          Log("SHOW AFTER spinner");
          SetLoadStatus(LoadStatus::showing);
          _ShowAds();
        }),
        WhileAlive([this] {
          Log("Can't show AFTER spinner");
          _AdsNotShowedHandler();
        }));
    return;
  }
  Log("Can't show with spinner (not loaded)");
  _AdsNotShowedHandler();
}

void AdUnitDelayed::OnLoaded() {
  if (storedStatus() == LoadStatus::showing) {
    Log("Loaded while showing - ignored");
    return;
  }
  AdUnit::OnLoaded();
}

void AdUnitDelayed::OnLoadingFailed() {
  if (storedStatus() == LoadStatus::showing) {
    Log("Load failed while showing - ignored");
    return;
  }
  AdUnit::OnLoadingFailed();
}

void AdUnitDelayed::_OnClosed() {
  Log("_Closed! (add cooldown) HideSpinner");
  if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
  AdsIntervals::OnAdsWatch();
  AdUnit::_OnClosed();
}

}  // namespace sixths
