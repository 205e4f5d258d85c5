#include "app/KitServices.h"

#include "app/AdsRemoteAdapter.h"
#include "app/ConsentPanelView.h"
#include "app/FacebookLoginView.h"
#include "app/GameInterface.h"
#include "app/InAppReviewView.h"
#include "app/NativePopupView.h"
#include "app/TestAdView.h"
#include "kit/AdNetworks/AdNetworksGDPRInitializer.h"
#include "kit/AdNetworks/AdNetworksManagerVpnInitializer.h"
#include "kit/AdNetworks/AdnetworksAppdependentInitializer.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/AdNetworks/AdNetworksManagerCap.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/analytics/FacebookEventLogger.h"
#include "kit/analytics/FirebaseCrashlytics.h"
#include "kit/analytics/FirebaseInitializer.h"
#include "kit/analytics/FirebaseLogger.h"
#include "kit/analytics/NetworkStatsSender.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/consent/GAIDGetter.h"
#include "kit/consent/VpnCheckerController.h"
#include "kit/consent/GDPRConsent.h"
#include "kit/popups/RateUsPopupController.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/sdk/DesktopNativePopups.h"

namespace sixths {
namespace {

// One ads configuration: the default unit of each format whose id is given, behaving as the ads
// manager's record says.
std::shared_ptr<AdsSettings> MakeAdsSettings(const AdNetworksRecord& ads, const std::string& bannerId,
                                             const std::string& interstitialId, const std::string& rewardedId) {
  auto units = std::make_shared<AdsSettings>();
  if (!bannerId.empty()) {
    auto banner = std::make_unique<MaxAdsBannerUnit>("", bannerId);
    banner->isShowOnLoad = ads.bannerShowOnLoad;
    units->_bannerUnits._adUnit = std::move(banner);
  }
  if (!interstitialId.empty()) {
    auto inter = std::make_unique<MaxAdsInterstitialAdUnit>("", interstitialId);
    inter->intervals.intervals.delayBetweenAds = ads.interDelay;
    inter->intervals.intervals.delayFirst = ads.firstInterDelay;
    inter->intervals.intervals.isRemote = ads.isRemoteInterDelay;
    inter->intervals.intervals.isRemoteFirst = ads.isRemoteFirstInterDelay;
    inter->_isShowAdsBreakPopup = ads.isShowAdsBreak;
    units->_interstitialUnits._adUnit = std::move(inter);
  }
  if (!rewardedId.empty()) {
    auto rewarded = std::make_unique<MaxAdsRewardedAdUnit>("", rewardedId);
    rewarded->_isShowAdsBreakPopup = ads.isShowAdsBreak;
    units->_rewardedVideoUnits._adUnit = std::move(rewarded);
  }
  return units;
}

}  // namespace

void KitServices::Build(const Settings& settings) {
  // Native popups (alerts and dialogs the kit shows) are drawn over everything else.
  GameObject::Create("NativePopupView")
      ->AddComponent<NativePopupView>(DesktopNativePopups::Shared())
      ->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);

  // The store's review card, the system's own sheet, lies over the game, the popups and the ads.
  GameObject::Create("InAppReviewView")
      ->AddComponent<InAppReviewView>(DesktopInAppReview::Shared())
      ->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);

  // What the desktop mediation SDK shows (test ads, banners, its debugger) covers the game and the popups.
  auto* testAds = GameObject::Create("TestAdView")->AddComponent<TestAdView>();
  testAds->developerKeys = settings.application.developerKeys;
  testAds->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);

  // The social SDK's sign-in dialog lies over the game and the popups, and its event logger starts
  // the SDK and reports app activation. Its log switch is set before it wakes.
  GameObject::Create("FacebookLoginView")
      ->AddComponent<FacebookLoginView>()
      ->BuildCanvas(GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);
  GameObject* facebook = GameObject::Create("FacebookEventLogger");
  facebook->SetActive(false);
  facebook->AddComponent<FacebookEventLogger>()->_isLog = settings.scene.facebook.isLog;
  facebook->SetActive(true);

  // Firebase start-up, crash reporting and the remote configuration, fetched once as Firebase is ready.
  GameObject* firebase = GameObject::Create("Firebase");
  firebase->AddComponent<FirebaseInitializer>();
  firebase->AddComponent<FirebaseCrashlytics>();
  auto* remoteConfig = GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
  remoteConfig->_isLog = settings.scene.firebaseRemoteConfig.isLog;
  for (const auto& entry : settings.scene.firebaseRemoteConfig.defaultData) {
    remoteConfig->defaultData.push_back({entry.key, entry.value});
  }

  // The ads manager with its default settings, the ad-break screen over the game, and the units' way
  // to the remote configuration. The manager does not start by itself: the initialiser chain below
  // starts it once the VPN gate has passed and the ads answer is known.
  AdsRemoteValues::Install(std::make_shared<AdsRemoteAdapter>());
  const AdNetworksRecord& ads = settings.scene.adNetworks;
  auto units = MakeAdsSettings(ads, ads.banner, ads.interstitial, ads.rewarded);
  GameObject* adsObject = GameObject::Create("AdNetworks");
  // Its fields are set before it wakes (its wake-up copies the log switch and may initialise).
  adsObject->SetActive(false);
  auto* manager = adsObject->AddComponent<AdNetworksManager>();
  manager->_isLog = ads.isLog;
  manager->googleAppId = ads.googleAppId;
  manager->maxSdkKey = ads.maxSdkKey;
  manager->settingsDefault = std::move(units);
  manager->_isShowBannerOverlay = ads.isShowBannerOverlay;
  manager->isShowBannerOverlayAlways = ads.isShowBannerOverlayAlways;
  manager->isSendImpressionEvent = ads.isSendImpressionEvent;
  manager->isMaxDebugging = ads.isMaxDebugging;
  manager->autoInitialize = ads.autoInitialize;
  adsObject->SetActive(true);
  // The daily caps in front of the manager: as the main ads controller it answers
  // AdNetworksManager::Current(), so the game's requests meet the caps first. The space key's reset
  // aid is a developer key like the game's own.
  GameObject* capObject = GameObject::Create("AdNetworksManagerCap");
  capObject->SetActive(false);
  auto* cap = capObject->AddComponent<AdNetworksManagerCap>();
  cap->isMainAdsController = settings.scene.adNetworksManagerCap.isMainAdsController;
  cap->isLog = settings.scene.adNetworksManagerCap.isLog;
  cap->isResetKey = settings.application.developerKeys;
  capObject->SetActive(true);
  GameObject::Create("LoadingScreenPopup")->AddComponent<LoadingScreenPopup>()->_isTimeStop = ads.isTimeStop;

  // The advertising id is asked for as the scene wakes.
  GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>()->isLog = settings.scene.gaidGetter.isLog;

  // The VPN and valid-user gate covers the game until its test passes. Its log switch is set before
  // it wakes, so that "Init panel" is written when logging is on.
  GameObject* gate = GameObject::Create("VpnCheckerController");
  gate->SetActive(false);
  gate->AddComponent<VpnCheckerController>()->isLog = settings.scene.vpnChecker.isLog;
  gate->SetActive(true);

  // The consent flow, with its panel lying inactive under it until the texts are in.
  GameObject* consentObject = GameObject::Create("GDPRConsent");
  consentObject->SetActive(false);
  ConsentPanelView::Build(consentObject, GameInterface::REFERENCE_WIDTH, GameInterface::REFERENCE_HEIGHT);
  consentObject->AddComponent<GDPRConsent>()->isLog = settings.scene.gdprConsent.isLog;
  consentObject->SetActive(true);

  // Analytics: the reward server's progress reports and the game's events, each a service that
  // survives scene loads. Their fields are set before they wake (the sender reads its cooldown then).
  GameObject* statsObject = GameObject::Create("NetworkStatsSender");
  statsObject->SetActive(false);
  auto* stats = statsObject->AddComponent<NetworkStatsSender>();
  stats->_isLog = settings.scene.networkStatsSender.isLog;
  stats->_cooldown = settings.scene.networkStatsSender.cooldown;
  stats->_isIgnoreOnCooldown = settings.scene.networkStatsSender.isIgnoreOnCooldown;
  statsObject->SetActive(true);
  GameObject* loggerObject = GameObject::Create("FirebaseLogger");
  loggerObject->SetActive(false);
  auto* logger = loggerObject->AddComponent<FirebaseLogger>();
  logger->_isLog = settings.scene.firebaseLogger.isLog;
  logger->isDependencyResolve = settings.scene.firebaseLogger.isDependencyResolve;
  logger->isIgnoreConsent = settings.scene.firebaseLogger.isIgnoreConsent;
  loggerObject->SetActive(true);

  // The rate-us controller counts clearing landings and asks chosen players once for a store review.
  // Its fields are set before it starts (it registers its remote defaults from them).
  const RateUsPopupRecord& rateUsFields = settings.scene.rateUsPopup;
  auto* rateUs = GameObject::Create("RateUsPopupController")->AddComponent<RateUsPopupController>();
  rateUs->_showAfterEventCounted = rateUsFields.showAfterEventCounted;
  rateUs->_secondsToNextShowing = rateUsFields.secondsToNextShowing;
  rateUs->_isSaveEventCountingBetweenSessions = rateUsFields.isSaveEventCountingBetweenSessions;
  rateUs->_isTriggerOnStart = rateUsFields.isTriggerOnStart;
  rateUs->_isDebug = rateUsFields.isDebug;
  rateUs->_isLog = rateUsFields.isLog;

  BuildInitializerChain(settings);
}

void KitServices::BuildInitializerChain(const Settings& settings) {
  // Made from the tail, each with its fields set before it wakes: a link finds its next link by
  // class name as it wakes, so the next one must be in the scene by then.
  const AdInitializersRecord& chain = settings.scene.adInitializers;
  const AdNetworksRecord& ads = settings.scene.adNetworks;
  const auto container = [&ads](const AdsSettingsContainerRecord& record) -> std::shared_ptr<AdnetworksSettingContainer> {
    if (!record.isSet) return nullptr;
    return std::make_shared<AdnetworksSettingContainer>(
        AdnetworksSettingContainer{record.name, MakeAdsSettings(ads, record.banner, record.interstitial, record.rewarded)});
  };
  GameObject* appObject = GameObject::Create("AdnetworksAppdependentInitializer");
  appObject->SetActive(false);
  auto* app = appObject->AddComponent<AdnetworksAppdependentInitializer>();
  app->isAutoInitOnConditions = chain.appDependent.link.isAutoInitOnConditions;
  app->isLog = chain.appDependent.link.isLog;
  app->_settingsNone = container(chain.appDependent.settingsNone);
  app->_settingsTallowby = container(chain.appDependent.settingsTallowby);
  app->_settingsFernwick = container(chain.appDependent.settingsFernwick);
  app->_settingsBoth = container(chain.appDependent.settingsBoth);
  appObject->SetActive(true);

  GameObject* gdprObject = GameObject::Create("AdNetworksGDPRInitializer");
  gdprObject->SetActive(false);
  auto* gdpr = gdprObject->AddComponent<AdNetworksGDPRInitializer>();
  gdpr->isAutoInitOnConditions = chain.gdpr.isAutoInitOnConditions;
  gdpr->isLog = chain.gdpr.isLog;
  gdprObject->SetActive(true);

  GameObject* vpnObject = GameObject::Create("AdNetworksManagerVpnInitializer");
  vpnObject->SetActive(false);
  auto* vpn = vpnObject->AddComponent<AdNetworksManagerVpnInitializer>();
  vpn->isAutoInitOnConditions = chain.vpn.isAutoInitOnConditions;
  vpn->isLog = chain.vpn.isLog;
  vpnObject->SetActive(true);
}

}  // namespace sixths
