// What the game calls to show ads. The game never holds the ads manager itself: it reaches this
// contract through AdNetworksManager::Current(), behind which an expansion layer may wrap the
// manager. An empty name or identifier always means the default unit of the format.
#pragma once

#include <functional>
#include <string>

namespace sixths {

class BannerAdUnit;
class GameObject;
class InterstitialAdUnit;
class RewardedAdUnit;

class IAdnetworksManager {
 public:
  virtual ~IAdnetworksManager() = default;

  // The scene object that carries the manager (or the layer in front of it).
  [[nodiscard]] virtual GameObject* gameObject() const = 0;
  virtual void HideBanner() = 0;
  // Waits for the manager's initialisation when it is not done yet. `placement` is only logged.
  virtual void ShowBanner(const std::string& name, const std::string& placement, bool isForced) = 0;
  virtual void ShowInterstitial(const std::string& name) = 0;
  // `onAdClosed` runs once when the shown ad closes; never when the request is refused.
  virtual void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) = 0;
  // `onRewardVideoWatched` is told once whether the reward was earned; when no video can be shown
  // the not-ready popup appears and neither callback runs. `onShowingError` replaces the unit's
  // error callback for a failure to display.
  virtual void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                                 bool isForced, const std::string& placement,
                                 std::function<void()> onShowingError) = 0;
  [[nodiscard]] virtual bool IsInterstitialLoaded(const std::string& name) = 0;
  [[nodiscard]] virtual bool IsRewardedVideoReady(const std::string& name) = 0;
  // True when a rewarded video can be shown now.
  [[nodiscard]] virtual bool RewardedVideoLoaded(const std::string& name) = 0;
  // The unit, or nullptr before the manager is initialised (or when none is configured).
  [[nodiscard]] virtual BannerAdUnit* GetBanner(const std::string& name) = 0;
  [[nodiscard]] virtual InterstitialAdUnit* GetInterstitial(const std::string& name) = 0;
  [[nodiscard]] virtual RewardedAdUnit* GetRewardedVideo(const std::string& name) = 0;
};

}  // namespace sixths
