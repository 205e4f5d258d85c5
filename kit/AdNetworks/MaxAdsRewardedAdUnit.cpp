/*
 * Drives one rewarded ad through the SDK and settles a callback that takes a bool. _isRewarded
 * carries the outcome: the displayed report clears it, the reward report sets it, and the failure
 * paths clear it before the callback is settled. Show keeps the callback in this unit, or hands it
 * to the default unit when the identifier is not valid.
 */
#include "kit/AdNetworks/MaxAdsRewardedAdUnit.h"

#include <utility>

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/AdNetworks/Placements.h"
#include "platform/engine/NumberText.h"

namespace sixths {

MaxAdsRewardedAdUnit::~MaxAdsRewardedAdUnit() { sdk_.Clear(); }

void MaxAdsRewardedAdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  _unitType = AdUnitType::rewarded_video;
  _unitName = "rewarded";
  // Bound before Subscribe, which uses the SDK pointer directly.
  sdk_.Bind(IMediationSdk::Current());
  RewardedAdUnit::Initialize(GDPRConsent, owner);
  if (isIdentifierValid()) Subscribe();
  else Log("No identifier - skip");
}

void MaxAdsRewardedAdUnit::Subscribe() {
  IMediationSdk* sdk = sdk_.sdk();
  const auto life = lifeToken();
  auto& reports = sdk->rewarded;
  sdk_.Add(reports.loaded, life, identifier, [this](const std::string&) {
    Log("OnRewardedAdLoadedEvent");
    OnLoaded();
  });
  sdk_.Add<const Error&>(reports.loadFailed, life, identifier, [this](const std::string&, const Error&) {
    Log("OnRewardedAdLoadFailedEvent");
    OnLoadingFailed();
  });
  sdk_.Add(reports.displayed, life, identifier, [this](const std::string&) {
    Log("OnRewardedAdDisplayedEvent");
    AddReward();
    _isRewarded = false;  // a reward counts only once the ad is on screen
  });
  sdk_.Add<const Error&>(reports.displayFailed, life, identifier, [this](const std::string&, const Error& error) { OnDisplayFailed(error); });
  sdk_.Add(reports.hidden, life, identifier, [this](const std::string&) {
    Log("OnRewardedAdHiddenEvent");
    _OnClosed();
  });
  sdk_.Add(reports.clicked, life, identifier, [this](const std::string&) { AddClick(); });
  // Reports for other units never arrive here (the relay matches the id), so the match is true.
  sdk_.Add<const AdReward&>(reports.rewardReceived, life, identifier, [this](const std::string& id, const AdReward&) {
    Log("Rewarded " + id + "  " + identifier + " True");
    _isRewarded = true;
  });
}

void MaxAdsRewardedAdUnit::OnDisplayFailed(const Error& error) {
  // An error without a code is logged as 0.
  Log("OnRewardedAdFailedToDisplayEvent code: " + NumberText::ToText(error.code.value_or(0)));
  OnShowFailed();
  // One path or the other runs: the error callback takes the failure if there is one, otherwise
  // the watch callback is settled with no reward.
  if (IsHasOnErrorCallback()) {
    Log("ErrorCallback - EXIST.");
    _OnError();
    return;
  }
  Log("NO ErrorCallback - Invoke&Clear");
  _isRewarded = false;
  InvokeAndClear();
}

void MaxAdsRewardedAdUnit::Load() {
  // When loading is not possible now, a retry is scheduled and nothing is asked of the SDK.
  if (!isCanLoad()) {
    RetryLoadAfter();
    return;
  }
  if (IMediationSdk* sdk = sdk_.sdk()) sdk->LoadRewardedAd(identifier);
  AdUnit::Load();
  if (AdNetworksHelper* h = helper()) {
    (void)h->ActionDelayedMaxDepends(WhileAlive([this] {
      if (IMediationSdk* sdk = sdk_.sdk()) sdk->LoadRewardedAd(identifier);
    }));
  }
}

void MaxAdsRewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
  // A refusal here returns without storing or calling the callback.
  if (!IsAdsAllowed()) {
    Log("MaxRewarded NotAllowed");
    return;
  }
  if (isIdentifierValid()) {
    // Stored before the base Show, so it is in place for whichever path ends the show.
    _onRewardVideoWatchedCurrent = std::move(onRewardVideoWatched);
    RewardedAdUnit::Show(isForced);
    return;
  }
  Log("(default_identifier) intervals is OK - show default ads");
  AdUnit* fallback = GetDefaultUnitSameType();
  // The cast gives null for a null or differently typed fallback; refusing this unit keeps Show
  // from recursing without end.
  if (auto* unit = dynamic_cast<RewardedAdUnit*>(fallback); unit != nullptr && unit != this) {
    unit->Show(std::move(onRewardVideoWatched), isForced);
  }
}

void MaxAdsRewardedAdUnit::_ShowAds() {
  // Show asked this already, but the answer may have changed by the time the base gets here.
  if (!IsAdsAllowed()) {
    Log("MaxRewarded_ NotAllowed");
    // Nothing was handed to the SDK: back to loaded rather than "showing" with no report to end it.
    SetLoadStatus(LoadStatus::loaded);
    if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
    return;
  }
  // The trigger and the pause come before the SDK call, so the owner has been told when the ad
  // opens.
  _OnAdsShowTrigger();
  if (IAdUnitCaller* owner = caller()) owner->TriggerPauseForAds();
  const std::string placement = Placements::Get();
  Log("Show with placements: " + placement);
  if (IMediationSdk* sdk = sdk_.sdk()) sdk->ShowRewardedAd(identifier, placement, std::nullopt);
}

void MaxAdsRewardedAdUnit::_AdsNotShowedHandler() {
  Log("Not showed! OnReward(false)");
  // No ad ran, so the flag is lowered before the callback is settled; a reward from an earlier ad
  // must not count here.
  _isRewarded = false;
  InvokeAndClear();
}

void MaxAdsRewardedAdUnit::Dispose() {
  RewardedAdUnit::Dispose();
  sdk_.Clear();
}

}  // namespace sixths
