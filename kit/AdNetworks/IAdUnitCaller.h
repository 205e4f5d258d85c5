// What an ad unit needs of the component that owns it (the ads manager): its log switch, helper,
// ads-enabled preference key, allow decision, the default unit of each format, the pause for ads and
// the banner overlay. The manager implements it; a unit reaches it through its caller container only.
#pragma once

#include <string>
#include <string_view>

namespace sixths {

class AdNetworksHelper;
class BannerAdUnit;
class InterstitialAdUnit;
class RewardedAdUnit;

class IAdUnitCaller {
 public:
  // The preference that switches interstitials off when it is not 1 (missing reads as 1).
  static constexpr std::string_view ADS_ENABLED_KEY_DEFAULT = "ALLINONE_ADS_ENABLED";
  static constexpr std::string_view LOG_PREFIX = "### [ADS]: ";

  virtual ~IAdUnitCaller() = default;

  [[nodiscard]] virtual bool isLog() const = 0;
  [[nodiscard]] virtual AdNetworksHelper& helper() = 0;
  [[nodiscard]] virtual std::string adsEnabledPlayerPrefString() const = 0;
  [[nodiscard]] virtual bool IsAdsAllowed() = 0;
  // The unit of that format named `name` (empty: the default unit), or nullptr.
  [[nodiscard]] virtual BannerAdUnit* GetBanner(const std::string& name) = 0;
  [[nodiscard]] virtual InterstitialAdUnit* GetInterstitial(const std::string& name) = 0;
  [[nodiscard]] virtual RewardedAdUnit* GetRewardedVideo(const std::string& name) = 0;
  // A full-screen ad is about to be handed to the SDK.
  virtual void TriggerPauseForAds() = 0;
  [[nodiscard]] virtual bool isShowBannerOverlay() const = 0;
  virtual void SetBannerOverlay(bool isOn) = 0;

  // The ads kit's log: LOG_PREFIX + line when the static switch is on.
  static void Log(std::string_view line);
  static inline bool isLogStatic = true;
};

}  // namespace sixths
