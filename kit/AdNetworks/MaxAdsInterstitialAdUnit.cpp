/*
 * Drives one SDK interstitial through load, show and close. The SDK's initialized report starts a
 * load; a hidden report ends the show and, through the close work queued by the base, leads to the
 * next load. Handlers are added only for a valid identifier, and Bind must come before Subscribe,
 * which uses the SDK pointer directly.
 */
#include "kit/AdNetworks/MaxAdsInterstitialAdUnit.h"

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/AdNetworks/Placements.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Time.h"

namespace sixths {

MaxAdsInterstitialAdUnit::~MaxAdsInterstitialAdUnit() { sdk_.Clear(); }

void MaxAdsInterstitialAdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  _unitName = "interstitial";
  sdk_.Bind(IMediationSdk::Current());
  InterstitialAdUnit::Initialize(GDPRConsent, owner);
  if (isIdentifierValid()) Subscribe();
}

void MaxAdsInterstitialAdUnit::Subscribe() {
  IMediationSdk* sdk = sdk_.sdk();
  const auto life = lifeToken();
  sdk_.AddInitialized(sdk->initialized, life, [this] { Load(); });
  sdk_.Add(sdk->interstitial.loaded, life, identifier, [this](const std::string&) { OnLoaded(); });
  sdk_.Add<const Error&>(sdk->interstitial.loadFailed, life, identifier, [this](const std::string&, const Error&) { OnLoadingFailed(); });
  sdk_.Add<const Error&>(sdk->interstitial.displayFailed, life, identifier, [this](const std::string&, const Error&) { OnShowFailed(); });
  sdk_.Add(sdk->interstitial.displayed, life, identifier, [](const std::string&) {});
  sdk_.Add(sdk->interstitial.clicked, life, identifier, [this](const std::string&) { AddClick(); });
  sdk_.Add(sdk->interstitial.hidden, life, identifier, [this](const std::string&) { OnHidden(); });
}

void MaxAdsInterstitialAdUnit::Load() {
  if (!isCanLoad()) {
    RetryLoadAfter();
    return;
  }
  // Named by class, so any override of Load between AdUnit and this class is passed over.
  AdUnit::Load();
  Log("LOAD Inter max");
  if (AdNetworksHelper* h = helper()) {
    (void)h->ActionDelayedMaxDepends(WhileAlive([this] {
      // The action may run later: it is tied to the unit's life, and the SDK is looked up when it
      // runs.
      if (IMediationSdk* sdk = sdk_.sdk()) sdk->LoadInterstitial(identifier);
    }));
  }
}

void MaxAdsInterstitialAdUnit::_ShowAds() {
  if (!IsAdsAllowed()) {
    Log("MaxInter NotAllowed");
    // Nothing was handed to the SDK: the ad it holds is still ready, so the unit goes back to loaded
    // instead of staying "showing" with no report to end it.
    SetLoadStatus(LoadStatus::loaded);
    // Hide does nothing unless a show is in progress; ending one also lets a clock that the screen
    // stopped run again.
    if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
    return;
  }
  // The interval mark and the pause come before the SDK call, so both are in place when the ad
  // appears.
  _OnAdsShowTrigger();
  if (IAdUnitCaller* owner = caller()) owner->TriggerPauseForAds();
  tstamp = Time::time();
  const std::string placement = Placements::Get();
  Log("Show with placements: " + placement);
  if (IMediationSdk* sdk = sdk_.sdk()) sdk->ShowInterstitial(identifier, placement, std::nullopt);
}

void MaxAdsInterstitialAdUnit::_AdsNotShowedHandler() { Log("not showed!"); }

void MaxAdsInterstitialAdUnit::OnHidden() {
  const float now = Time::time();
  // Shown at 12 and hidden at 42 logs a delay of 30; the stamp then moves to 42.
  const float delay = now - tstamp;
  tstamp = now;
  Log("@@@ HIDDEN ADS AT " + NumberText::ToText(now) + " DELAY " + NumberText::ToText(delay));
  _OnClosed();
}

void MaxAdsInterstitialAdUnit::Dispose() {
  // Unsubscribing first keeps SDK reports from reaching the unit while the base is being disposed.
  sdk_.Clear();
  InterstitialAdUnit::Dispose();
}

}  // namespace sixths
