/*
 * Carries a rewarded show from request to result. Show stores the requester and hands over to the
 * base class, and _OnClosed delivers the outcome through InvokeAndClear. _OnError is the other way
 * out: it drops the requester without calling it. The running reward count lives in a member, the
 * total in PlayerPrefs.
 */
#include "kit/AdNetworks/RewardedAdUnit.h"

#include <utility>

#include "platform/engine/NumberText.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths {

void RewardedAdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  _unitType = AdUnitType::rewarded_video;
  AdUnitDelayed::Initialize(GDPRConsent, owner);
}

void RewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
  _onRewardVideoWatchedCurrent = std::move(onRewardVideoWatched);
  Show(isForced);
}

void RewardedAdUnit::Show() { AdUnitDelayed::Show(true); }

void RewardedAdUnit::Show(bool) {
  _isRewarded = false;
  AdUnitDelayed::Show(true);
}

void RewardedAdUnit::_OnError() {
  // The callback is taken out before it is called, so it serves one error at most.
  if (std::function<void()> onError = std::exchange(_onError, nullptr)) onError();
  _onRewardVideoWatchedCurrent = nullptr;
  _isRewarded = false;
}

int RewardedAdUnit::counterRewardTotal() const { return PlayerPrefs::GetInt(GetAdUnitPrefsIdentifier("rew"), 0); }

void RewardedAdUnit::AddReward() {
  ++_counterReward;
  PlayerPrefs::SetInt(GetAdUnitPrefsIdentifier("rew"), counterRewardTotal() + 1);
  Log("rew++  " + NumberText::ToText(_counterReward));
}

void RewardedAdUnit::CountersReset(bool isTotal) {
  AdUnitDelayed::CountersReset(isTotal);
  // Of the two reward counts, true zeroes the stored total and keeps _counterReward; false does
  // the reverse.
  if (isTotal) {
    PlayerPrefs::SetInt(GetAdUnitPrefsIdentifier("rew"), 0);
    Log("rew++  " + NumberText::ToText(_counterReward));
  } else {
    _counterReward = 0;
  }
}

void RewardedAdUnit::InvokeAndClear(bool isReward) {
  _isRewarded = isReward;
  InvokeAndClear();
}

void RewardedAdUnit::InvokeAndClear() {
  // Copied because _isRewarded is cleared before the callbacks run; the requester and the event
  // both get this copy.
  const bool rewarded = _isRewarded;
  Log(std::string("!! InvokeAndClear  ") + (rewarded ? "True" : "False"));
  // Taken before the call, so a callback that starts the next show keeps its own requester.
  std::function<void(bool)> requester = std::exchange(_onRewardVideoWatchedCurrent, nullptr);
  _isRewarded = false;
  if (requester) {
    Log("INVOKE ");
    requester(rewarded);
  }
  // Raised even when no requester was stored.
  OnRewardVideoWatched.Invoke(rewarded);
}

void RewardedAdUnit::_OnClosed() {
  // The result goes out before the base class handles the close.
  InvokeAndClear();
  AdUnitDelayed::_OnClosed();
}

}  // namespace sixths
