#include "kit/AdNetworks/AdNetworksManager.h"

#include <utility>

#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/BannerOverlay.h"
#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/AdNetworks/Placements.h"
#include "kit/AdNetworks/RewardedAdUnit.h"
#include "kit/consent/GDPRConsent.h"
#include "kit/core/Coroutines.h"
#include "kit/popups/MobileNativePopupsController.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/sdk/IFirebaseAnalytics.h"
#include "platform/sdk/ads/IMediationSdk.h"

namespace sixths {

namespace {

const TypeRegistration<AdNetworksManager, Behaviour> registration{"AdNetworksManager"};

// The function-local static runs its initialiser once, so repeated calls add a single hook. The
// hook keeps a reference, so the handle passed in must have static lifetime, as _currentManager
// does.
void EnsureCurrentResetHook(Ref<IAdnetworksManager>& current) {
  static const bool hooked = [&current] {
    // A test's registered layer must not answer for the next test's world.
    Engine::AddResetHook([&current] { current = nullptr; });
    return true;
  }();
  (void)hooked;
}

std::string ObjectName(const IAdnetworksManager* manager) {
  const GameObject* object = manager != nullptr ? manager->gameObject() : nullptr;
  return object != nullptr ? object->name() : std::string("null");
}

}  // namespace

// Members missing from this list take their in-class defaults, so a new scene field has to be
// added here or copies lose its value. settingsDefault is a shared pointer, so a copy and its
// original use the same settings object. The copy gets its own life_, which keeps its pending
// callbacks apart from the original's.
AdNetworksManager::AdNetworksManager(const AdNetworksManager& other)
    : SingletonMono<AdNetworksManager>(other),
      IAdnetworksManager(other),
      IAdnetworksInitializer(other),
      IAdUnitCaller(other),
      googleAppId(other.googleAppId),
      maxSdkKey(other.maxSdkKey),
      settingsDefault(other.settingsDefault),
      autoInitialize(other.autoInitialize),
      _adsEnabledPlayerPrefString(other._adsEnabledPlayerPrefString),
      _isShowBannerOverlay(other._isShowBannerOverlay),
      isShowBannerOverlayAlways(other.isShowBannerOverlayAlways),
      isSendImpressionEvent(other.isSendImpressionEvent),
      _isLog(other._isLog),
      isMaxDebugging(other.isMaxDebugging) {}

// Covers a manager destroyed without OnDestroy; after OnDestroy the list is empty and the call
// does nothing.
AdNetworksManager::~AdNetworksManager() { UnsubscribeRevenue(); }

// --- The current-manager handle -----------------------------------------------------------------------

IAdnetworksManager* AdNetworksManager::Current() {
  EnsureCurrentResetHook(_currentManager);
  if (IAdnetworksManager* registered = _currentManager.Get()) return registered;
  return instance();
}

void AdNetworksManager::SetCurrent(IAdnetworksManager* manager) {
  EnsureCurrentResetHook(_currentManager);
  // The refusal holds as long as this handle yields a manager; once it reads null, a new
  // registration is accepted.
  if (IAdnetworksManager* registered = _currentManager.Get()) {
    Debug::LogError("###AdNetworks: CurrentManager alreday set to : " + ObjectName(registered) + "   Can't set to " +
                    ObjectName(manager));
    return;
  }
  _currentManager = manager;
  Debug::Log("Set CurrentManager: " + ObjectName(manager));
}

// --- Lifecycle -------------------------------------------------------------------------------------

void AdNetworksManager::AwakeSingleton() {
  IAdUnitCaller::isLogStatic = _isLog;
  // Set before Initialize can run below, because the delays started there go through the helper.
  // Without a host they would run on the fallback object and not end with this component.
  _helper.SetHost(this);
  Log("Awake Adnetworks");
  (void)mainThreadDispatcher();
  if (autoInitialize && !_isInitialized) Initialize(settingsDefault, true);
  if (_isShowBannerOverlay && isShowBannerOverlayAlways) SetBannerOverlayNow(true);
}

void AdNetworksManager::Start() { Placements::RetrievePlacements(); }

void AdNetworksManager::OnDestroy() {
  UnsubscribeRevenue();
  if (_adsSettingsToUse) _adsSettingsToUse->Dispose();
  _adsSettingsToUse.reset();
  // Replacing the token drops its last lasting strong reference, so the weak pointers in pending
  // delays and queued revenue reports expire and their callbacks leave this object alone.
  life_ = std::make_shared<int>(0);
  SingletonMono<AdNetworksManager>::OnDestroy();
}

// Tries the cached handle, then a dispatcher already on this object, and adds one only when both
// fail, so repeated calls do not stack components. Null comes back when the manager has no game
// object.
AllInOneMainThreadDispatcher* AdNetworksManager::mainThreadDispatcher() {
  if (AllInOneMainThreadDispatcher* found = _mainThreadDispatcher.Get()) return found;
  GameObject* object = gameObject();
  if (object == nullptr) return nullptr;
  AllInOneMainThreadDispatcher* dispatcher = object->GetComponent<AllInOneMainThreadDispatcher>();
  if (dispatcher == nullptr) dispatcher = object->AddComponent<AllInOneMainThreadDispatcher>();
  _mainThreadDispatcher = dispatcher;
  return dispatcher;
}

// --- Initialisation --------------------------------------------------------------------------------

void AdNetworksManager::Initialize(bool GDPRConsent) { Initialize(settingsDefault, GDPRConsent); }

void AdNetworksManager::Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) {
  if (!IMediationSdk::Current()->IsInitialized()) {
    std::weak_ptr<int> life = life_;
    (void)Coroutines::ActionDelayed(
        [this, life, settings, GDPRConsent] {
          if (life.lock()) Initialize(settings, GDPRConsent);
        },
        INIT_RETRY_SECONDS);
    return;
  }
  if (!settings) settings = settingsDefault;
  if (!settings) return;
  Log("INIT");
  const BannerAdUnit* defaultBanner = settings->bannerUnits().adUnit();
  Log("INIT   " + (defaultBanner != nullptr ? defaultBanner->identifier : std::string()) + "  " +
      NumberText::ToText(GDPRConsent));
  // The settings parameter is an owning copy, so passing in the active settings again, as
  // CheckForceInit does, survives the release in Reset. Reset also clears _unitsInitializedFor,
  // which lets the same object be initialised a second time.
  if (_adsSettingsToUse) Reset();
  _gdprConcent = GDPRConsent;
  _isInitAllowed = true;
  _adsSettingsToUse = std::move(settings);
  // The first accepted call schedules the completion. A call made before that completion has run
  // only swaps the settings, because the completion uses whichever are active when it fires. A
  // call after it schedules the units alone.
  if (!_isMaxInitSubscribed) {
    Log("INIT sub to max init event");
    // The gate above has seen the SDK ready, so its initialised report is not awaited.
    OnSdkInitialized(SdkConfiguration{});
    _isMaxInitSubscribed = true;
    Log("INIT 2");
  } else if (_isCompleted) {
    // A later swap: the once-per-manager completion has run; the new units start after the same delay.
    std::weak_ptr<int> life = life_;
    (void)_helper.ActionDelayed(
        [this, life] {
          if (life.lock()) InitializeActiveUnits();
        },
        INIT_COMPLETE_SECONDS);
  }
  (void)StartCoroutine(ConsentRoutine(GDPRConsent));
}

// Started by each accepted Initialize, so a repeated call with another answer updates the SDK as
// well. The answer is a copy in the coroutine frame and does not follow later changes to
// _gdprConcent.
Routine AdNetworksManager::ConsentRoutine(bool GDPRConsent) {
  co_await NextFrame{};
  Log("INIT set consent");
  IMediationSdk::Current()->SetHasUserConsent(GDPRConsent);
}

// The configuration only feeds the log line, which is why Initialize can pass a default one.
void AdNetworksManager::OnSdkInitialized(const SdkConfiguration& configuration) {
  Log("MaxSdk initialized! Consent: " + std::string(ConsentDialogStateName(configuration.consentDialogState)) +
      " Init AdUnits!");
  _isWaitInit = false;
  std::weak_ptr<int> life = life_;
  (void)_helper.ActionDelayed(
      [this, life] {
        if (life.lock()) CompleteInitialization();
      },
      INIT_COMPLETE_SECONDS);
}

// The init time has to reach the helper before the units are initialised, so that their first load
// requests get the 1 s delay and not 0.01 s. Revenue is subscribed before the units too, so the
// first ads they bring are already reported.
void AdNetworksManager::CompleteInitialization() {
  _isInitialized = true;
  _isCompleted = true;
  _initTime = Time::time();
  _helper.SetInitTime(_initTime);
  if (isMaxDebugging) IMediationSdk::Current()->ShowMediationDebugger();
  Log("AdUnits Inited!");
  SubscribeRevenue();
  InitializeActiveUnits();
}

void AdNetworksManager::InitializeActiveUnits() {
  // Two quick swaps leave two delayed calls: the first initialises the settings active by then,
  // and the second finds the same address and returns. The stored pointer is only compared, never
  // dereferenced.
  if (!_adsSettingsToUse || _unitsInitializedFor == _adsSettingsToUse.get()) return;
  _unitsInitializedFor = _adsSettingsToUse.get();
  _adsSettingsToUse->Initialize(_gdprConcent, this);
}

void AdNetworksManager::InitializeMaxSdk() { (void)StartCoroutine(StartSdkRoutine()); }

// The shared pointer stays in the coroutine frame during the wait, which keeps the raw pointer in
// the condition valid. The wait is skipped when the SDK is ready straight away. Nothing else hangs
// on this routine finishing, since Initialize polls the SDK by itself.
Routine AdNetworksManager::StartSdkRoutine() {
  for (int i = 0; i < SDK_START_WAIT_FRAMES; ++i) co_await NextFrame{};
  _isWaitInit = true;
  Log("INIT 1");
  Log("INIT max init sdk");
  std::shared_ptr<IMediationSdk> sdk = IMediationSdk::Current();
  sdk->Initialize({});
  const WaitUntil initialized{[raw = sdk.get()] { return raw->IsInitialized(); }};
  if (!sdk->IsInitialized()) co_await initialized;
  Log("MAX Sdk INITED");
}

// Acts only between an accepted Initialize and its completion: before that _isInitAllowed is
// false, afterwards _isInitialized is true. A show or query call therefore cannot start the ads by
// itself before Initialize has been accepted.
void AdNetworksManager::CheckForceInit() {
  if (_isInitialized || !_isInitAllowed) return;
  Log("###FORCE INIT11");
  Initialize(_adsSettingsToUse, _gdprConcent);
}

// HideBanner comes first because it reaches the banners through the settings released next.
// _isInitialized stays set, so callers must test _adsSettingsToUse as well; until new settings
// arrive the unit getters return null.
void AdNetworksManager::Reset() {
  Log("Reset");
  HideBanner();
  if (_adsSettingsToUse) _adsSettingsToUse->Dispose();
  _adsSettingsToUse.reset();
  _unitsInitializedFor = nullptr;
}

// Before completion _initTime is 0, so the result is the whole game time so far.
float AdNetworksManager::secondsAfterInit() const { return Time::time() - _initTime; }

// --- Revenue --------------------------------------------------------------------------------------

void AdNetworksManager::SubscribeRevenue() {
  // A non-empty list marks a live subscription, so a second call does not make each report count
  // twice. The SDK pointer is kept because the stored unsubscribe functions hold references to its
  // events.
  if (!_revenueUnsubscribe.empty()) return;
  _revenueSdk = IMediationSdk::Current();
  std::weak_ptr<int> life = life_;
  // Reports come on the SDK's delivery thread; the event is logged on the main thread.
  auto subscribe = [this, life](ThreadSafeEvent<const std::string&, const AdImpression&>& event) {
    // The impression is copied into the queued job because the reference ends with the SDK's
    // callback. The life check sits in the inner job, on the main thread, so the manager cannot be
    // destroyed between the check and the call.
    const auto id = event.Subscribe([this, life](const std::string&, const AdImpression& impression) {
      AllInOneMainThreadDispatcher::Enqueue([this, life, impression] {
        if (life.lock()) OnAdRevenuePaid(impression);
      });
    });
    _revenueUnsubscribe.push_back([&event, id] { event.Unsubscribe(id); });
  };
  subscribe(_revenueSdk->interstitial.revenuePaid);
  subscribe(_revenueSdk->rewarded.revenuePaid);
  subscribe(_revenueSdk->banner.revenuePaid);
  subscribe(_revenueSdk->mediumRectangle.revenuePaid);
}

void AdNetworksManager::UnsubscribeRevenue() {
  // Runs before the SDK pointer is released, since each function still reaches into one of its
  // events.
  for (auto& unsubscribe : _revenueUnsubscribe) unsubscribe();
  _revenueUnsubscribe.clear();
  _revenueSdk.reset();
}

void AdNetworksManager::OnAdRevenuePaid(const AdImpression& impression) {
  if (!isSendImpressionEvent) return;
  // The impression event is analytics: with a consent flow in the scene it waits for that answer.
  const GDPRConsent* consent = GDPRConsent::Registered();
  if (consent != nullptr && !(consent->isConsentAnalyticsSet() && consent->isConsentAnalytics())) {
    Log("Skip ad_impression: no analytics consent");
    return;
  }
  Log("Send ad_impression");
  IFirebaseAnalytics::Current()->LogEvent("ad_impression", {
                                                               {"ad_platform", "MaxAds"},
                                                               {"ad_source", impression.networkName},
                                                               {"ad_unit_name", impression.adUnitId},
                                                               {"ad_format", impression.format},
                                                               {"value", impression.revenue},
                                                               {"currency", "USD"},
                                                               {"precision", impression.revenuePrecision},
                                                               {"NetworkPlacement", impression.networkPlacement},
                                                               {"Placement", impression.placement},
                                                               {"CreativeIdentifier", impression.creativeId},
                                                           });
}

// --- Units ----------------------------------------------------------------------------------------

BannerAdUnit* AdNetworksManager::GetBanner(const std::string& name) {
  if (!_isInitialized || !_adsSettingsToUse) return nullptr;
  return _adsSettingsToUse->bannerUnits().GetAdUnit(name);
}

InterstitialAdUnit* AdNetworksManager::GetInterstitial(const std::string& name) {
  // Unlike GetBanner, this also lets CheckForceInit act. Callers have to treat null as no ad
  // available for now.
  if (!_isInitialized || !_adsSettingsToUse) {
    CheckForceInit();
    return nullptr;
  }
  return _adsSettingsToUse->interstitialUnits().GetAdUnit(name);
}

RewardedAdUnit* AdNetworksManager::GetRewardedVideo(const std::string& name) {
  if (!_isInitialized || !_adsSettingsToUse) {
    CheckForceInit();
    Log("GetRewardedVideo NOT INITED");
    return nullptr;
  }
  return _adsSettingsToUse->rewardedVideoUnits().GetAdUnit(name);
}

bool AdNetworksManager::RewardedVideoLoaded(const std::string& name) {
  if (!_isInitialized || !_adsSettingsToUse) {
    CheckForceInit();
    return false;
  }
  RewardedAdUnit* unit = _adsSettingsToUse->rewardedVideoUnits().GetAdUnit(name);
  return unit != nullptr && unit->IsLoaded();
}

bool AdNetworksManager::IsRewardedVideoReady(const std::string& name) { return RewardedVideoLoaded(name); }

bool AdNetworksManager::IsInterstitialLoaded(const std::string& identifier) {
  if (!_isInitialized || !_adsSettingsToUse) return false;
  const InterstitialAdUnit* unit = _adsSettingsToUse->interstitialUnits().GetAdUnit(identifier);
  // The effective status reads loading while isNotReadyDebug is set.
  return unit != nullptr && unit->loadStatus() == AdUnit::LoadStatus::loaded;
}

bool AdNetworksManager::IsBannerShowing() {
  return _isInitialized && _adsSettingsToUse && _adsSettingsToUse->bannerUnits().isShowing();
}

bool AdNetworksManager::IsShowingInterstitial() {
  return _isInitialized && _adsSettingsToUse && _adsSettingsToUse->interstitialUnits().isShowing();
}

bool AdNetworksManager::IsShowingRewardedVideo() {
  return _adsSettingsToUse && _adsSettingsToUse->rewardedVideoUnits().isShowing();
}

// --- Allowing and enabling ---------------------------------------------------------------------------

void AdNetworksManager::AddAdsAllowChecker(BoolDelegate act) {
  // Empty functions are dropped because IsAdsAllowed calls each checker untested, and calling an
  // empty std::function throws.
  if (act) _isAdsAllowed.push_back(std::move(act));
}

bool AdNetworksManager::IsAdsAllowed() {
  bool answer = true;
  // Answers are overwritten, not combined: checkers returning false and then true give true, so
  // the order of registration decides.
  for (const BoolDelegate& checker : _isAdsAllowed) answer = checker();
  return answer;
}

// A missing key reads as 1 and so as enabled; a stored value other than 1 reads as disabled.
bool AdNetworksManager::AdsEnabled() const { return PlayerPrefs::GetInt(_adsEnabledPlayerPrefString, 1) == 1; }

void AdNetworksManager::SetAdsEnabled(bool value) { PlayerPrefs::SetInt(_adsEnabledPlayerPrefString, value ? 1 : 0); }

// The flag also stops a banner request still waiting for initialisation, since ShowBanner tests it
// again when the wait ends.
void AdNetworksManager::DisableAds() {
  SetAdsEnabled(false);
  HideBanner();
}

void AdNetworksManager::SetBlockLoading(bool value) {
  _isNotReadyDebug = value;
  if (_adsSettingsToUse) _adsSettingsToUse->SetNotReadyDebug(value);
}

// --- Banners --------------------------------------------------------------------------------------

void AdNetworksManager::ShowBanner(const std::string& name, const std::string& placement, bool isForced) {
  // An early request is parked in a routine and repeated in full after initialisation, so the
  // ads-enabled flag is judged at that later time. The placement only appears in the log and is
  // not passed to the unit.
  Log("Show Banner (s) " + name + " " + placement + " " + NumberText::ToText(Time::time()));
  if (!_isInitialized) {
    (void)StartCoroutine(WaitInitThenShowBanner(name, placement, isForced));
    return;
  }
  if (!AdsEnabled()) {
    Log("#ADS: Calling banner but ads are not enabled");
    return;
  }
  if (BannerAdUnit* unit = GetBanner(name)) unit->Show(isForced);
}

// The strings are taken by value because the routine outlives the references ShowBanner was called
// with.
Routine AdNetworksManager::WaitInitThenShowBanner(std::string name, std::string placement, bool isForced) {
  Log("Waiting for init");
  const WaitUntil initialized{[this] { return _isInitialized; }};
  if (!_isInitialized) co_await initialized;
  Log("Show Banner after waitInit ");
  ShowBanner(name, placement, isForced);
}

// Does nothing before initialisation. An overlay set to show always stays on while the banners
// themselves are hidden.
void AdNetworksManager::HideBanner() {
  Log("Hide Banner ? " + NumberText::ToText(_isInitialized));
  if (!_isInitialized) return;
  if (_adsSettingsToUse) _adsSettingsToUse->bannerUnits().ForEach([](MaxAdsBannerUnit& unit) { unit.Hide(); });
  if (_isShowBannerOverlay && !isShowBannerOverlayAlways) SetBannerOverlayNow(false);
}

void AdNetworksManager::SetBannerOverlay(bool isBannerShowing) {
  if (_isShowBannerOverlay) SetBannerOverlayNow(isBannerShowing);
}

// Looks through the handle without creating the overlay. An inactive parent also makes the answer
// false, even if the overlay itself is switched on.
bool AdNetworksManager::showBannerOverlayNow() const {
  const GameObject* overlay = _bannerOverlay.Get();
  return overlay != nullptr && overlay->activeInHierarchy();
}

// The overlay is built on first use as a child of the manager, even when the first call switches
// it off. Later calls only toggle it, and a new one is built if the handle no longer yields an
// object.
void AdNetworksManager::SetBannerOverlayNow(bool isOn) {
  GameObject* overlay = _bannerOverlay.Get();
  if (overlay == nullptr) {
    overlay = GameObject::Create(std::string(BANNER_OVERLAY_NAME), transform());
    overlay->AddComponent<BannerOverlay>();
    _bannerOverlay = overlay;
  }
  overlay->SetActive(isOn);
}

// --- Full-screen ads -----------------------------------------------------------------------------------

void AdNetworksManager::ShowInterstitial() { ShowInterstitialCommon(nullptr, "", false); }
void AdNetworksManager::ShowInterstitial(const std::string& name) { ShowInterstitialCommon(nullptr, name, false); }
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed) {
  ShowInterstitialCommon(std::move(onAdClosed), "", false);
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
  ShowInterstitialCommon(std::move(onAdClosed), identifier, false);
}

// Called before the unit's Show, so the loading screen has this unit's break setting and timings
// and not those of the unit shown before. Without a screen or a unit the step is skipped.
void AdNetworksManager::ConfigureAdBreak(const AdUnitDelayed* unit) {
  LoadingScreenPopup* screen = LoadingScreenPopup::instance();
  if (screen == nullptr || unit == nullptr) return;
  screen->SetAdsBreak(unit->isShowAdBreakPopup());
  screen->SetTimings(unit->adsBreakingTimingsCurrent());
}

// The checks run from the cheapest to the unit look-up: disabled ads leave before CheckForceInit
// is tried, and a rewarded video on screen blocks the interstitial. The refusals here return
// without calling onAdClosed.
void AdNetworksManager::ShowInterstitialCommon(std::function<void()> onAdClosed, const std::string& identifier,
                                               bool isForced) {
  Log("Show Interstitial ...");
  if (!AdsEnabled()) {
    Log("NoAds");
    return;
  }
  if (!_isInitialized || !_adsSettingsToUse) {
    CheckForceInit();
    Log("Not initialized!");
    return;
  }
  if (_adsSettingsToUse->rewardedVideoUnits().isShowing()) {
    Log("Not showing interstitial! (Rewarded is showing now!)");
    return;
  }
  InterstitialAdUnit* unit = GetInterstitial(identifier);
  if (unit == nullptr) return;
  ConfigureAdBreak(unit);
  unit->Show(std::move(onAdClosed), isForced, false);
}

// Shows the ad only if the unit's effective status is loaded. No initialisation, no unit and a
// unit not yet loaded all end in the not-ready popup, with neither callback called. The
// ads-enabled flag is not tested here, so DisableAds does not make this method refuse.
void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                                          bool isForced, const std::string& /*placement*/,
                                          std::function<void()> onShowingError) {
  Log("Show RewardedVideo...");
  if (_isInitialized && _adsSettingsToUse) {
    RewardedAdUnit* unit = GetRewardedVideo(identifier);
    if (unit != nullptr) {
      ConfigureAdBreak(unit);
      if (unit->loadStatus() == AdUnit::LoadStatus::loaded) {
        // Set before Show, so an error raised while showing already finds the callback.
        unit->SetOnErrorCallback(std::move(onShowingError));
        unit->Show(std::move(onRewardVideoWatched), isForced);
        return;
      }
    }
  } else {
    CheckForceInit();
  }
  ShowPopupAdsNotReady();
}

void AdNetworksManager::ShowPopupAdsNotReady() {
  if (MobileNativePopupsController* popups = MobileNativePopupsController::instance()) {
    popups->ShowMessage("", std::string(MESSAGE_ADS_NOT_READY), std::string(POPUP_BUTTON_TEXT));
  }
}

void AdNetworksManager::TriggerPauseForAds() {
  Log("Trigger paause for ads");
  // With no listeners the second log line is missing, which tells an absent subscription from an
  // absent trigger.
  if (onPauseForAds.empty()) return;
  Log("Triggered paause for ads OK");
  onPauseForAds.Invoke();
}

}  // namespace sixths
