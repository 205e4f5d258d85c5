// An ads manager the game tests register as the current one: it says whether a rewarded video is
// loaded as the test sets it, records each request, and keeps the reward callback of the last video
// asked for so the test can finish the video either way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace sixths::testing {

class ScriptedAdsManager : public Behaviour, public IAdnetworksManager {
 public:
  bool rewardedLoaded = true;
  std::vector<std::string> calls;
  std::function<void(bool)> pendingReward;

  // Made and registered in front of the manager singleton.
  static ScriptedAdsManager& Install() {
    auto* made = GameObject::Create("ScriptedAdsManager")->AddComponent<ScriptedAdsManager>();
    AdNetworksManager::SetCurrent(made);
    return *made;
  }
  // Ends the video asked for last: the reward earned or not.
  void FinishVideo(bool rewarded) {
    auto reward = std::move(pendingReward);
    pendingReward = nullptr;
    if (reward) reward(rewarded);
  }

  [[nodiscard]] GameObject* gameObject() const override { return Component::gameObject(); }
  void HideBanner() override { calls.emplace_back("HideBanner"); }
  void ShowBanner(const std::string&, const std::string&, bool) override { calls.emplace_back("ShowBanner"); }
  void ShowInterstitial(const std::string&) override { calls.emplace_back("ShowInterstitial"); }
  void ShowInterstitial(std::function<void()>, const std::string&) override { calls.emplace_back("ShowInterstitial"); }
  void ShowRewardedVideo(std::function<void(bool)> onWatched, const std::string& identifier, bool isForced,
                         const std::string& placement, std::function<void()> onError) override {
    calls.push_back("ShowRewardedVideo(" + identifier + "," + (isForced ? "forced" : "not forced") + "," + placement +
                    (onError ? ",error callback)" : ")"));
    pendingReward = std::move(onWatched);
  }
  [[nodiscard]] bool IsInterstitialLoaded(const std::string&) override { return false; }
  [[nodiscard]] bool IsRewardedVideoReady(const std::string&) override { return rewardedLoaded; }
  [[nodiscard]] bool RewardedVideoLoaded(const std::string& name) override {
    calls.push_back("RewardedVideoLoaded(" + name + ")");
    return rewardedLoaded;
  }
  [[nodiscard]] BannerAdUnit* GetBanner(const std::string&) override { return nullptr; }
  [[nodiscard]] InterstitialAdUnit* GetInterstitial(const std::string&) override { return nullptr; }
  [[nodiscard]] RewardedAdUnit* GetRewardedVideo(const std::string&) override { return nullptr; }
};

}  // namespace sixths::testing
