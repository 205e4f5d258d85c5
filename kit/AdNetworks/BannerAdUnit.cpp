/*
 * Adds banner behaviour to the common ad unit: an optional show straight after initialisation,
 * hiding, and the owner's overlay.
 */
#include "kit/AdNetworks/BannerAdUnit.h"

#include "kit/AdNetworks/IAdUnitCaller.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Time.h"

namespace sixths {

void BannerAdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  // Set before the base Initialize so the type is already in place while that runs.
  _unitType = AdUnitType::banner;
  AdUnit::Initialize(GDPRConsent, owner);
  if (isShowOnLoad) {
    Log("Show banner on load");
    Show(true);
  }
}

void BannerAdUnit::Hide() {
  Log("Hide    " + NumberText::ToText(Time::time()));
  _timeShowWait = Time::time();
  SetLoadStatus(LoadStatus::loaded);
  _isNeedToShow = false;
}

void BannerAdUnit::_ShowAds() {
  Debug::Log("### _caller.SetBannerOverlay(true);");
  // The overlay is switched on only when an owner exists and asks for one.
  if (IAdUnitCaller* owner = caller(); owner != nullptr && owner->isShowBannerOverlay()) owner->SetBannerOverlay(true);
  _OnAdsShowTrigger();
}

}  // namespace sixths
