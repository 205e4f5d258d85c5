// A rewarded video that tells its requester, exactly once per show, whether the reward was earned;
// with an optional error callback for a failure to display, and reward counters.
#pragma once

#include <functional>

#include "kit/AdNetworks/AdUnitDelayed.h"

namespace sixths {

class RewardedAdUnit : public AdUnitDelayed {
 public:
  using AdUnitDelayed::AdUnitDelayed;

  Event<bool> OnRewardVideoWatched;

  void CountersReset(bool isTotal) override;
  void Initialize(bool GDPRConsent, IAdUnitCaller* caller) override;
  // A rewarded show is always forced, whatever the argument.
  void Show() override;
  void Show(bool isForced) override;
  virtual void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced);

  void SetOnErrorCallback(std::function<void()> onError) { _onError = std::move(onError); }
  [[nodiscard]] bool IsHasOnErrorCallback() const { return static_cast<bool>(_onError); }
  void _OnError();

  [[nodiscard]] int counterReward() const { return _counterReward; }
  [[nodiscard]] int counterRewardTotal() const;

 protected:
  void _OnClosed() override;
  // Hands the result to the requester (once) and to OnRewardVideoWatched, then forgets the show.
  void InvokeAndClear();
  void InvokeAndClear(bool isReward);
  void AddReward();

  std::function<void(bool)> _onRewardVideoWatchedCurrent;
  bool _isRewarded = false;
  std::function<void()> _onError;

 private:
  int _counterReward = 0;
};

}  // namespace sixths
