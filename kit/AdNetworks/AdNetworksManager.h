// The ads kit's central service: a scene-surviving singleton that brings the mediation SDK up, passes
// the user's consent to it, owns the active ad settings and initialises their units, answers the
// game's show and query requests, decides through a chain of checkers whether ads are allowed, keeps
// the persisted ads-enabled flag, switches the banner overlay and reports ad revenue to analytics.
//
// The game reaches it through Current() (an expansion layer may register in front of it); the
// initialiser chain calls Initialize. Main thread only: the SDK's reports are handed over through
// the main-thread dispatcher before they touch the manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "kit/AdNetworks/IAdnetworksInitializer.h"
#include "kit/AdNetworks/IAdnetworksManager.h"
#include "kit/core/SingletonMono.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class AllInOneMainThreadDispatcher;
class IMediationSdk;
struct AdImpression;
struct SdkConfiguration;

class AdNetworksManager : public SingletonMono<AdNetworksManager>,
                          public IAdnetworksManager,
                          public IAdnetworksInitializer,
                          public IAdUnitCaller {
 public:
  // An ads-allowed checker; a chain of them answers with the last one registered.
  using BoolDelegate = std::function<bool()>;

  static constexpr std::string_view MESSAGE_ADS_NOT_READY = "Ads are not ready. Please wait and try again.";
  static constexpr std::string_view POPUP_BUTTON_TEXT = "Ok";
  // Initialize re-runs this often (game time) until the SDK reports ready.
  static constexpr float INIT_RETRY_SECONDS = 0.3f;
  // Real time between the SDK's report and the units' initialisation.
  static constexpr float INIT_COMPLETE_SECONDS = 0.1f;
  static constexpr int SDK_START_WAIT_FRAMES = 3;
  static constexpr std::string_view BANNER_OVERLAY_NAME = "BannerOverlay";

  AdNetworksManager() = default;
  // A copy (of a template) starts unregistered, with no active settings, checkers or subscriptions.
  AdNetworksManager(const AdNetworksManager& other);
  ~AdNetworksManager() override;

  // --- Scene fields ------------------------------------------------------------------------------
  std::string googleAppId;
  // The SDK key setting; the SDK takes its key from its own configuration, so the manager never passes
  // it on, and it is never logged.
  std::string maxSdkKey;
  std::shared_ptr<AdsSettings> settingsDefault;
  bool autoInitialize = true;
  std::string _adsEnabledPlayerPrefString = std::string(ADS_ENABLED_KEY_DEFAULT);
  bool _isShowBannerOverlay = true;
  bool isShowBannerOverlayAlways = true;
  bool isSendImpressionEvent = true;
  bool _isLog = true;
  bool isMaxDebugging = false;

  // Raised right before a full-screen ad is handed to the SDK.
  Event<> onPauseForAds;

  // --- The current-manager handle ------------------------------------------------------------------
  // The registered manager, else the singleton (created on demand; nullptr only while the previous
  // one is being destroyed in this very frame).
  [[nodiscard]] static IAdnetworksManager* Current();
  // The first registration wins; a later one is refused with an error line.
  static void SetCurrent(IAdnetworksManager* manager);

  // --- IAdnetworksManager --------------------------------------------------------------------------
  [[nodiscard]] GameObject* gameObject() const override { return Component::gameObject(); }
  void HideBanner() override;
  void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override;
  void ShowInterstitial(const std::string& name) override;
  void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
  void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier, bool isForced,
                         const std::string& placement, std::function<void()> onShowingError) override;
  [[nodiscard]] bool IsInterstitialLoaded(const std::string& identifier) override;
  [[nodiscard]] bool IsRewardedVideoReady(const std::string& name) override;
  [[nodiscard]] bool RewardedVideoLoaded(const std::string& name) override;
  [[nodiscard]] BannerAdUnit* GetBanner(const std::string& name) override;
  [[nodiscard]] InterstitialAdUnit* GetInterstitial(const std::string& name) override;
  [[nodiscard]] RewardedAdUnit* GetRewardedVideo(const std::string& name) override;

  // --- IAdnetworksInitializer ----------------------------------------------------------------------
  void Initialize(bool GDPRConsent) override;
  void Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) override;

  // --- Further operations --------------------------------------------------------------------------
  void ShowInterstitial();
  void ShowInterstitial(std::function<void()> onAdClosed);
  [[nodiscard]] BannerAdUnit* banner() { return GetBanner(""); }
  [[nodiscard]] InterstitialAdUnit* interstitial() { return GetInterstitial(""); }
  [[nodiscard]] RewardedAdUnit* rewardedVideo() { return GetRewardedVideo(""); }
  [[nodiscard]] bool IsBannerShowing();
  [[nodiscard]] bool IsShowingInterstitial();
  [[nodiscard]] bool IsShowingRewardedVideo();

  void AddAdsAllowChecker(BoolDelegate act);
  // True without checkers; else every checker runs in registration order and the last one answers.
  [[nodiscard]] bool IsAdsAllowed() override;

  // The persisted flag: 1 (or missing) enabled, 0 disabled.
  [[nodiscard]] bool AdsEnabled() const;
  void SetAdsEnabled(bool value);
  void DisableAds();

  // Every unit of the active settings behaves as not loaded while set.
  [[nodiscard]] bool isBlockLoading() const { return _isNotReadyDebug; }
  void SetBlockLoading(bool value);

  [[nodiscard]] bool IsInitialized() const { return _isInitialized; }
  [[nodiscard]] bool isInitAllowed() const { return _isInitAllowed; }
  [[nodiscard]] bool isWaitInit() const { return _isWaitInit; }
  [[nodiscard]] const std::shared_ptr<AdsSettings>& adUnitsCurrent() const { return _adsSettingsToUse; }
  [[nodiscard]] const std::shared_ptr<AdsSettings>& SettingsDefault() const { return settingsDefault; }
  [[nodiscard]] float secondsAfterInit() const;
  [[nodiscard]] bool IsShowBannerOverlayAlways() const { return isShowBannerOverlayAlways; }
  // The overlay object is there and active.
  [[nodiscard]] bool showBannerOverlayNow() const;
  [[nodiscard]] AllInOneMainThreadDispatcher* mainThreadDispatcher();

  // Starts the SDK (the consent flow calls it as it starts asking); Initialize waits for it.
  void InitializeMaxSdk();
  // Hides the banners and disposes the active settings.
  void Reset();
  void ShowPopupAdsNotReady();
  void TriggerPauseForAds() override;
  // "### [ADS]: " + msg when the static log switch is on.
  static void Log(std::string_view msg) { IAdUnitCaller::Log(msg); }

  // --- IAdUnitCaller -------------------------------------------------------------------------------
  [[nodiscard]] bool isLog() const override { return _isLog; }
  [[nodiscard]] AdNetworksHelper& helper() override { return _helper; }
  [[nodiscard]] std::string adsEnabledPlayerPrefString() const override { return _adsEnabledPlayerPrefString; }
  [[nodiscard]] bool isShowBannerOverlay() const override { return _isShowBannerOverlay; }
  void SetBannerOverlay(bool isBannerShowing) override;

 protected:
  void AwakeSingleton() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowInterstitialCommon(std::function<void()> onAdClosed, const std::string& identifier, bool isForced);
  void ConfigureAdBreak(const AdUnitDelayed* unit);
  void CheckForceInit();
  void OnSdkInitialized(const SdkConfiguration& configuration);
  void CompleteInitialization();
  // Initialises the units of the settings active now, unless this manager already did.
  void InitializeActiveUnits();
  void SubscribeRevenue();
  void UnsubscribeRevenue();
  void OnAdRevenuePaid(const AdImpression& impression);
  void SetBannerOverlayNow(bool isOn);
  Routine StartSdkRoutine();
  Routine ConsentRoutine(bool GDPRConsent);
  Routine WaitInitThenShowBanner(std::string name, std::string placement, bool isForced);

  std::shared_ptr<AdsSettings> _adsSettingsToUse;
  AdNetworksHelper _helper;
  Ref<AllInOneMainThreadDispatcher> _mainThreadDispatcher;
  Ref<GameObject> _bannerOverlay;
  bool _isNotReadyDebug = false;
  std::vector<BoolDelegate> _isAdsAllowed;
  bool _gdprConcent = false;
  bool _isInitAllowed = false;
  bool _isWaitInit = false;
  bool _isMaxInitSubscribed = false;
  bool _isInitialized = false;
  bool _isCompleted = false;
  float _initTime = 0.f;
  // The settings whose units this manager initialised last (a swap initialises the new ones once).
  const AdsSettings* _unitsInitializedFor = nullptr;
  std::shared_ptr<IMediationSdk> _revenueSdk;
  std::vector<std::function<void()>> _revenueUnsubscribe;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  static inline Ref<IAdnetworksManager> _currentManager;
};

}  // namespace sixths
