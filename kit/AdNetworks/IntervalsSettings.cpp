/*
 * Decides whether an interstitial may be shown by comparing one delay with two elapsed times. The
 * settings become two RemoteInterval values on first use, and the process-wide shown flag picks
 * between them.
 */
#include "kit/AdNetworks/IntervalsSettings.h"

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/AdsIntervals.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"

namespace sixths {

float RemoteInterval::Delay() const {
  if (!isRemote || !AdNetworksHelper::IsRemoteUpdated()) return delay;
  return AdNetworksHelper::GetRemote(remoteDelayKeyCurrent(), delay);
}

void IntervalsSetting::Build() {
  // Built once, on the first DelayCurrent, so later edits to the public fields have no effect;
  // remote values are still looked up at each call.
  _intervalNormal = RemoteInterval(std::string(KEY_REMOTE_INTER_DELAY), isRemote, remoteKeyCustom, delayBetweenAds);
  _intervalFirst = RemoteInterval(std::string(KEY_REMOTE_INTER_DELAY_FIRST), isRemoteFirst, remoteKeyFirstCustom, delayFirst);
  isInited = true;
}

bool IntervalsSetting::isShowedOnce() { return IntervalsSettings::isShowedOnce(); }

float IntervalsSetting::DelayCurrent() {
  if (!isInited) Build();
  if (!isShowedOnce()) {
    const float first = _intervalFirst.Delay();
    // The default delayFirst of -1 fails this test and the normal delay applies; 0 passes and
    // means no wait.
    if (first >= 0.f) {
      IAdUnitCaller::Log("delay0 " + NumberText::ToText(first));
      return first;
    }
    const float normal = _intervalNormal.Delay();
    IAdUnitCaller::Log("delay1+ " + NumberText::ToText(normal));
    return normal;
  }
  return _intervalNormal.Delay();
}

bool IntervalsSetting::isAllowedToShow() {
  const double d = DelayCurrent();
  // Both must hold: with a delay of 30, an ad 40 s ago but a start 20 s ago still refuses.
  return AdsIntervals::secondsAfterLastAds() >= d && AdsIntervals::secondsAfterInit() >= d;
}

void IntervalsSettings::SetAdsShowed() {
  // The static initialiser adds the hook once however often this runs; a reset brings the first
  // delay back into use.
  static const bool hooked = [] {
    Engine::AddResetHook([] { _isShowedOnce = false; });
    return true;
  }();
  (void)hooked;
  IAdUnitCaller::Log("###### SET ADS SHOWED");
  _isShowedOnce = true;
}

}  // namespace sixths
