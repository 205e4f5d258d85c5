// Settings section "scene": the game scene's objects and their fields (the scene file in code).
// "gameConfig" holds GameConfig's tuning; "board" the placement and feel of the board; "gaidGetter"
// the advertising-id retriever's fields; "firebaseRemoteConfig" the remote configuration controller's;
// "adNetworks" the ad units' owner's; "adNetworksManagerCap" the daily-cap layer's; "vpnChecker" the
// VPN and valid-user gate's; "gdprConsent" the consent flow's; "facebook" the social logger's and
// login button's; "networkStatsSender" the reward server's progress reports; "firebaseLogger" the
// game's analytics events; "adInitializers" the links that start the ads manager and their ads
// configurations; "rateUsPopup" the rate-us controller's.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include <string>
#include <vector>

#include "app/SettingsReader.h"
#include "app/settings/AdInitializersRecord.h"
#include "game/AppearAnimation.h"
#include "game/GameConfig.h"

namespace sixths {

struct GameConfigRecord {
  int baseScore = GameConfig::DEFAULT_BASE_SCORE;
  int unlockSliceInEvery_xx_Level = GameConfig::DEFAULT_UNLOCK_SLICE_IN_EVERY_XX_LEVEL;
  int unlockSliceNumWatchAd = GameConfig::DEFAULT_UNLOCK_SLICE_NUM_WATCH_AD;
  int maxWatchAdToContinue = GameConfig::DEFAULT_MAX_WATCH_AD_TO_CONTINUE;

  void Read(SettingsReader& reader) {
    reader.Read("baseScore", baseScore);
    reader.Read("unlockSliceInEvery_xx_Level", unlockSliceInEvery_xx_Level);
    reader.Read("unlockSliceNumWatchAd", unlockSliceNumWatchAd);
    reader.Read("maxWatchAdToContinue", maxWatchAdToContinue);
    if (baseScore < 1) reader.Invalid("baseScore", "must be 1 or more");
    if (unlockSliceInEvery_xx_Level < 1) reader.Invalid("unlockSliceInEvery_xx_Level", "must be 1 or more");
    if (unlockSliceNumWatchAd < 1) reader.Invalid("unlockSliceNumWatchAd", "must be 1 or more");
    if (maxWatchAdToContinue < 0) reader.Invalid("maxWatchAdToContinue", "must be 0 or more");
  }

  void ApplyTo(GameConfig& config) const {
    config.baseScore = baseScore;
    config.unlockSliceInEvery_xx_Level = unlockSliceInEvery_xx_Level;
    config.unlockSliceNumWatchAd = unlockSliceNumWatchAd;
    config.maxWatchAdToContinue = maxWatchAdToContinue;
  }
};

// World units; the camera shows 2 × cameraSize units from top to bottom. The defaults fit the board
// and the top bar from 9:22.5 (360 × 900) to 3:4 and wider: the camera size keeps the interface's
// reference height inside CanvasRefiner's band for narrow views (so the canvas stays about 1000
// units wide there), the ring is 2.78 units from its centre to the outer slots' edge (less than
// the 3 units a 9:22.5 view shows on each side) and its top stays below the score.
struct BoardRecord {
  float cameraSize = 7.5f;
  // Centre of the ring (and of the current piece), the ring's radius and one slot's radius. The
  // markers, counts, effects and the tutorial hand are sized as shares of the slot's radius.
  float centerY = 0.9f;
  float ringRadius = 2.15f;
  float slotRadius = 0.92f;
  // Where the coming piece waits, below the ring.
  float comingUpY = -3.4f;
  // How long a new piece, marker or count takes to grow to full size.
  float appearSeconds = AppearAnimation::DEFAULT_DURATION;

  void Read(SettingsReader& reader) {
    reader.Read("cameraSize", cameraSize);
    reader.Read("centerY", centerY);
    reader.Read("ringRadius", ringRadius);
    reader.Read("slotRadius", slotRadius);
    reader.Read("comingUpY", comingUpY);
    reader.Read("appearSeconds", appearSeconds);
    if (!(cameraSize > 0.f)) reader.Invalid("cameraSize", "must be more than 0");
    if (!(slotRadius > 0.f)) reader.Invalid("slotRadius", "must be more than 0");
    if (!(ringRadius >= 2.f * slotRadius)) reader.Invalid("ringRadius", "must be at least twice slotRadius, so that slots do not overlap");
    if (!(appearSeconds >= 0.f)) reader.Invalid("appearSeconds", "must be 0 or more");
  }
};

// "scene.gaidGetter": the advertising-id retriever's scene fields.
struct GaidGetterRecord {
  bool isLog = false;

  void Read(SettingsReader& reader) { reader.Read("isLog", isLog); }
};

// "scene.vpnChecker": the VPN and valid-user gate's scene fields.
struct VpnCheckerRecord {
  bool isLog = false;

  void Read(SettingsReader& reader) { reader.Read("isLog", isLog); }
};

// "scene.gdprConsent": the consent flow's scene fields.
struct GdprConsentRecord {
  bool isLog = true;

  void Read(SettingsReader& reader) { reader.Read("isLog", isLog); }
};

// One default of "scene.firebaseRemoteConfig.defaultData".
struct RemoteDefaultRecord {
  std::string key;
  std::string value;

  void Read(SettingsReader& reader) {
    reader.Read("key", key);
    reader.Read("value", value);
    if (key.empty()) reader.Invalid("key", "must not be empty");
  }
};

// "scene.firebaseRemoteConfig": the remote configuration controller's scene fields.
struct FirebaseRemoteConfigRecord {
  bool isLog = true;
  std::vector<RemoteDefaultRecord> defaultData;

  void Read(SettingsReader& reader) {
    reader.Read("isLog", isLog);
    reader.Read("defaultData", defaultData);
  }
};

// "scene.adNetworks": the ads manager: its log switch and fields, the default unit of each format by
// its mediation ad-unit id (empty: no unit of that format), whether the banner shows as soon as it
// has loaded, the interstitial intervals and the ad-break screen's switches. `maxSdkKey` is the
// mediation SDK key setting; nothing passes it on or logs it.
struct AdNetworksRecord {
  bool isLog = true;
  std::string googleAppId;
  std::string maxSdkKey;
  bool isShowBannerOverlay = true;
  bool isShowBannerOverlayAlways = true;
  bool isSendImpressionEvent = true;
  bool isMaxDebugging = false;
  bool bannerShowOnLoad = true;
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  float interDelay = 0.f;
  float firstInterDelay = -1.f;
  // The delays may be replaced by the remote "inter_delay" and "first_inter_delay" (the local value
  // stays when the remote configuration has none).
  bool isRemoteInterDelay = false;
  bool isRemoteFirstInterDelay = false;
  bool isShowAdsBreak = false;
  bool isTimeStop = true;
  // The manager starts itself with its default settings once the SDK is ready; the scene leaves that
  // to the initialiser chain.
  bool autoInitialize = false;

  void Read(SettingsReader& reader) {
    reader.Read("isLog", isLog);
    reader.Read("googleAppId", googleAppId);
    reader.Read("maxSdkKey", maxSdkKey);
    reader.Read("isShowBannerOverlay", isShowBannerOverlay);
    reader.Read("isShowBannerOverlayAlways", isShowBannerOverlayAlways);
    reader.Read("isSendImpressionEvent", isSendImpressionEvent);
    reader.Read("isMaxDebugging", isMaxDebugging);
    reader.Read("bannerShowOnLoad", bannerShowOnLoad);
    reader.Read("banner", banner);
    reader.Read("interstitial", interstitial);
    reader.Read("rewarded", rewarded);
    reader.Read("interDelay", interDelay);
    reader.Read("firstInterDelay", firstInterDelay);
    reader.Read("isRemoteInterDelay", isRemoteInterDelay);
    reader.Read("isRemoteFirstInterDelay", isRemoteFirstInterDelay);
    reader.Read("isShowAdsBreak", isShowAdsBreak);
    reader.Read("isTimeStop", isTimeStop);
    reader.Read("autoInitialize", autoInitialize);
    if (interDelay < 0.f) reader.Invalid("interDelay", "must be 0 or more");
  }
};

// "scene.adNetworksManagerCap": the daily-cap layer in front of the ads manager; with
// `isMainAdsController` every ad request of the game passes through it.
struct AdNetworksManagerCapRecord {
  bool isMainAdsController = true;
  bool isLog = true;

  void Read(SettingsReader& reader) {
    reader.Read("isMainAdsController", isMainAdsController);
    reader.Read("isLog", isLog);
  }
};

// "scene.facebook": the social event logger's log switch and the login button's fallback for its
// remote switch.
struct FacebookSceneRecord {
  bool isLog = true;
  bool loginButtonRemoteStateDefault = false;

  void Read(SettingsReader& reader) {
    reader.Read("isLog", isLog);
    reader.Read("loginButtonRemoteStateDefault", loginButtonRemoteStateDefault);
  }
};

// The reward server's progress reports (NetworkStatsSender).
struct NetworkStatsSenderRecord {
  bool isLog = true;
  float cooldown = 10.f;
  bool isIgnoreOnCooldown = false;

  void Read(SettingsReader& reader) {
    reader.Read("isLog", isLog);
    reader.Read("cooldown", cooldown);
    reader.Read("isIgnoreOnCooldown", isIgnoreOnCooldown);
  }
};

// The game's analytics events (FirebaseLogger). The game's logger waits for analytics consent.
struct FirebaseLoggerRecord {
  bool isLog = true;
  bool isDependencyResolve = true;
  bool isIgnoreConsent = false;

  void Read(SettingsReader& reader) {
    reader.Read("isLog", isLog);
    reader.Read("isDependencyResolve", isDependencyResolve);
    reader.Read("isIgnoreConsent", isIgnoreConsent);
  }
};

// "scene.rateUsPopup": the rate-us controller's scene fields, by their names without the underscore.
struct RateUsPopupRecord {
  int showAfterEventCounted = 3;
  int secondsToNextShowing = 90;
  bool isSaveEventCountingBetweenSessions = false;
  bool isTriggerOnStart = false;
  bool isDebug = false;
  bool isLog = true;

  void Read(SettingsReader& reader) {
    reader.Read("showAfterEventCounted", showAfterEventCounted);
    reader.Read("secondsToNextShowing", secondsToNextShowing);
    reader.Read("isSaveEventCountingBetweenSessions", isSaveEventCountingBetweenSessions);
    reader.Read("isTriggerOnStart", isTriggerOnStart);
    reader.Read("isDebug", isDebug);
    reader.Read("isLog", isLog);
    if (showAfterEventCounted < 0) reader.Invalid("showAfterEventCounted", "must be 0 or more");
    if (secondsToNextShowing < 0) reader.Invalid("secondsToNextShowing", "must be 0 or more seconds");
  }
};

struct SceneSection {
  GameConfigRecord gameConfig;
  BoardRecord board;
  GaidGetterRecord gaidGetter;
  FirebaseRemoteConfigRecord firebaseRemoteConfig;
  AdNetworksRecord adNetworks;
  AdNetworksManagerCapRecord adNetworksManagerCap;
  VpnCheckerRecord vpnChecker;
  GdprConsentRecord gdprConsent;
  FacebookSceneRecord facebook;
  NetworkStatsSenderRecord networkStatsSender;
  FirebaseLoggerRecord firebaseLogger;
  AdInitializersRecord adInitializers;
  RateUsPopupRecord rateUsPopup;

  void Read(SettingsReader& reader) {
    reader.Read("gameConfig", gameConfig);
    reader.Read("board", board);
    reader.Read("gaidGetter", gaidGetter);
    reader.Read("firebaseRemoteConfig", firebaseRemoteConfig);
    reader.Read("adNetworks", adNetworks);
    reader.Read("adNetworksManagerCap", adNetworksManagerCap);
    reader.Read("vpnChecker", vpnChecker);
    reader.Read("gdprConsent", gdprConsent);
    reader.Read("facebook", facebook);
    reader.Read("networkStatsSender", networkStatsSender);
    reader.Read("firebaseLogger", firebaseLogger);
    reader.Read("adInitializers", adInitializers);
    reader.Read("rateUsPopup", rateUsPopup);
  }
};

}  // namespace sixths
