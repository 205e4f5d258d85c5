// A layer that wraps the ads manager behind the same contract: every operation forwards unchanged to
// the next manager (`ad`), and a subclass overrides the ones it gates. With `isMainAdsController`
// set the layer registers as AdNetworksManager::Current(), so the game's requests reach it first.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "kit/AdNetworks/AdNetworkSelectorBase.h"
#include "kit/AdNetworks/IAdnetworksManager.h"

namespace sixths {

// Every forwarding method asks ad() for the next manager at the time of the call and tests it for
// null, so a layer at the end of the chain turns commands into no-ops and answers queries with
// null or false. A subclass gates an operation by overriding it and calling this version when the
// request may pass.
template <typename T>
class AdnetworksManagerExpansionBase : public AdNetworkSelectorExtensionBase<T>, public IAdnetworksManager {
 public:
  // Scene settings.
  bool isMainAdsController = false;
  bool isLog = true;

  // The qualified call matters: a plain gameObject() would find this method again and recurse
  // without end.
  [[nodiscard]] GameObject* gameObject() const override { return Component::gameObject(); }

  void HideBanner() override {
    if (IAdnetworksManager* next = this->ad()) next->HideBanner();
  }
  [[nodiscard]] BannerAdUnit* GetBanner(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    // Null can come from a missing next manager or from the next manager itself, so callers must
    // test the result either way.
    return next != nullptr ? next->GetBanner(name) : nullptr;
  }
  [[nodiscard]] InterstitialAdUnit* GetInterstitial(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    return next != nullptr ? next->GetInterstitial(name) : nullptr;
  }
  [[nodiscard]] RewardedAdUnit* GetRewardedVideo(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    return next != nullptr ? next->GetRewardedVideo(name) : nullptr;
  }
  [[nodiscard]] bool IsInterstitialLoaded(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    // The null test comes first and short-circuits, so having no next manager reads as "not
    // loaded".
    return next != nullptr && next->IsInterstitialLoaded(name);
  }
  [[nodiscard]] bool IsRewardedVideoReady(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    return next != nullptr && next->IsRewardedVideoReady(name);
  }
  [[nodiscard]] bool RewardedVideoLoaded(const std::string& name) override {
    IAdnetworksManager* next = this->ad();
    return next != nullptr && next->RewardedVideoLoaded(name);
  }
  void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override {
    if (IAdnetworksManager* next = this->ad()) next->ShowBanner(name, placement, isForced);
  }
  void ShowInterstitial(const std::string& name) override {
    if (IAdnetworksManager* next = this->ad()) next->ShowInterstitial(name);
  }
  void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override {
    // The callback is moved down the chain and must not be used here afterwards. With no next
    // manager it is dropped without being called.
    if (IAdnetworksManager* next = this->ad()) next->ShowInterstitial(std::move(onAdClosed), identifier);
  }
  void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier, bool isForced,
                         const std::string& placement, std::function<void()> onShowingError) override {
    if (IAdnetworksManager* next = this->ad()) {
      // Both callbacks leave this layer here, so a subclass that needs to know the outcome has to
      // wrap them before it calls this version.
      next->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, isForced, placement,
                              std::move(onShowingError));
    }
  }

 protected:
  // Needed because declaring the copy constructor below suppresses the implicit default one. Both
  // are protected, so only subclasses can use them.
  AdnetworksManagerExpansionBase() = default;
  AdnetworksManagerExpansionBase(const AdnetworksManagerExpansionBase&) = default;

  // A subclass that overrides this hook calls this one first.
  void AwakeSingleton() override {
    // The flag is read at this moment, so it must be set before the hook runs.
    if (isMainAdsController) AdNetworksManager::SetCurrent(this);
  }
};

}  // namespace sixths
