/*
 * Owns one ads configuration and starts its units once the mediation SDK is ready. Initialize
 * stores the settings and subscribes to the ready report, which is queued to the main thread,
 * where StartUnits does the work. The SDK is started by Start, or by Initialize when Start has
 * already run, so either order works. Until the units are started, both show methods refuse.
 */
#include "kit/AdNetworks/InterimAdsOwner.h"

#include <utility>

#include "kit/AdNetworks/AllInOneMainThreadDispatcher.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/AdNetworks/Placements.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {
const TypeRegistration<InterimAdsOwner, Behaviour> registration{"InterimAdsOwner"};
}  // namespace

InterimAdsOwner::~InterimAdsOwner() {
  // The SDK object is shared and may outlive this owner, so its handler, which holds a bare
  // `this`, has to go first.
  if (sdk_ && initializedSubscription_ != 0) sdk_->initialized.Unsubscribe(initializedSubscription_);
}

void InterimAdsOwner::Awake() {
  isLogStatic = _isLog;
  helper_.SetHost(this);
  // The ready report is delivered through the dispatcher's queue, so one must exist to drain it.
  if (gameObject()->GetComponent<AllInOneMainThreadDispatcher>() == nullptr) {
    gameObject()->AddComponent<AllInOneMainThreadDispatcher>();
  }
}

void InterimAdsOwner::OnDestroy() { ResetSettings(); }

void InterimAdsOwner::Initialize(std::unique_ptr<AdsSettings> settings, bool GDPRConsent) {
  ResetSettings();
  settings_ = std::move(settings);
  _GDPRConsent = GDPRConsent;
  Placements::RetrievePlacements();
  sdk_ = IMediationSdk::Current();
  // Subscribed once and kept when Initialize is called again; ResetSettings leaves it alone.
  if (initializedSubscription_ == 0) {
    // The report comes on the SDK's delivery thread; the units start on the main thread.
    std::weak_ptr<int> life = life_;
    // Queued work can run after the owner is destroyed. life_ ends with the owner, so the lock
    // then fails and `this` is not touched.
    initializedSubscription_ = sdk_->initialized.Subscribe([this, life](const SdkConfiguration&) {
      AllInOneMainThreadDispatcher::Enqueue([this, life] {
        if (life.lock()) StartUnits();
      });
    });
  }
  // An SDK that is already up is not waited for. Before Start has run, nothing is started here and
  // Start does it.
  if (sdk_->IsInitialized()) StartUnits();
  else if (started_) sdk_->Initialize({});
}

void InterimAdsOwner::Start() {
  started_ = true;
  if (sdk_ && !sdk_->IsInitialized()) sdk_->Initialize({});
}

void InterimAdsOwner::StartUnits() {
  // Both the direct call and a queued report can arrive for the same settings; the second finds
  // the flag set and does nothing.
  if (_isInitialized || !settings_) return;
  _isInitialized = true;
  helper_.SetInitTime(Time::time());
  IAdUnitCaller::Log("Ads initialized " + settings_->ID());
  settings_->Initialize(_GDPRConsent, this);
}

// Clearing the flag together with the settings lets StartUnits run again for the next
// configuration.
void InterimAdsOwner::ResetSettings() {
  if (settings_) settings_->Dispose();
  settings_.reset();
  _isInitialized = false;
}

BannerAdUnit* InterimAdsOwner::GetBanner(const std::string& name) {
  return settings_ ? settings_->bannerUnits().GetAdUnit(name) : nullptr;
}

InterstitialAdUnit* InterimAdsOwner::GetInterstitial(const std::string& name) {
  return settings_ ? settings_->interstitialUnits().GetAdUnit(name) : nullptr;
}

RewardedAdUnit* InterimAdsOwner::GetRewardedVideo(const std::string& name) {
  return settings_ ? settings_->rewardedVideoUnits().GetAdUnit(name) : nullptr;
}

// Called before each Show so the loading screen carries the break settings of the unit about to be
// shown.
void InterimAdsOwner::ConfigureAdBreak(AdUnitDelayed* unit) {
  LoadingScreenPopup* screen = LoadingScreenPopup::instance();
  if (screen == nullptr) return;
  screen->SetAdsBreak(unit->isShowAdBreakPopup());
  screen->SetTimings(unit->adsBreakingTimingsCurrent());
}

bool InterimAdsOwner::ShowInterstitial(const std::string& name, std::function<void()> onClosed) {
  IAdUnitCaller::Log("Show Interstitial ...");
  if (PlayerPrefs::GetInt(_adsEnabledKey, 1) != 1) {
    IAdUnitCaller::Log("NoAds");
    return false;
  }
  if (!_isInitialized) {
    IAdUnitCaller::Log("Not initialized!");
    return false;
  }
  // settings_ is not null here: _isInitialized is set only while settings are held and cleared
  // when they are dropped.
  if (settings_->rewardedVideoUnits().isShowing()) {
    IAdUnitCaller::Log("Not showing interstitial! (Rewarded is showing now!)");
    return false;
  }
  InterstitialAdUnit* unit = GetInterstitial(name);
  if (unit == nullptr) return false;
  ConfigureAdBreak(unit);
  unit->Show(std::move(onClosed), false, false);
  // True means the request reached the unit, not that an ad was displayed.
  return true;
}

bool InterimAdsOwner::ShowRewardedVideo(const std::string& name, std::function<void(bool)> onRewardVideoWatched) {
  IAdUnitCaller::Log("Show RewardedVideo...");
  // The ads-enabled preference is not consulted here, so rewarded videos stay available when
  // interstitials are switched off.
  if (!_isInitialized) return false;
  RewardedAdUnit* unit = GetRewardedVideo(name);
  if (unit == nullptr) return false;
  ConfigureAdBreak(unit);
  unit->Show(std::move(onRewardVideoWatched), true);
  return true;
}

}  // namespace sixths
