#include "kit/AdNetworks/AdUnit.h"

#include <utility>

#include "kit/AdNetworks/AdNetworksHelper.h"
#include "kit/AdNetworks/BannerAdUnit.h"
#include "kit/AdNetworks/IAdUnitCaller.h"
#include "kit/AdNetworks/InterstitialAdUnit.h"
#include "kit/AdNetworks/LoadingScreenPopup.h"
#include "kit/AdNetworks/RewardedAdUnit.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace sixths {

Event<AdUnit::AdUnitType> AdUnit::OnAdsTypeShowed;

namespace {
void EnsureResetHook() {
  // The static local makes the hook register once, however many units are constructed.
  static const bool hooked = [] {
    // A test's subscriptions to the static event must not reach the next one.
    Engine::AddResetHook([] { AdUnit::OnAdsTypeShowed = Event<AdUnit::AdUnitType>(); });
    return true;
  }();
  (void)hooked;
}

std::string TimeText(float seconds) { return NumberText::ToText(seconds); }
}  // namespace

AdUnit::AdUnit() : c_(std::make_shared<CallerContainer>()), life_(std::make_shared<int>(0)) { EnsureResetHook(); }

AdUnit::AdUnit(std::string name, std::string id) : AdUnit() {
  _name = std::move(name);
  identifier = std::move(id);
}

AdUnit::~AdUnit() = default;

std::string_view AdUnit::StatusName(LoadStatus status) {
  switch (status) {
    case LoadStatus::none: return "none";
    case LoadStatus::loading: return "loading";
    case LoadStatus::loaded: return "loaded";
    case LoadStatus::showing: return "showing";
    case LoadStatus::failed: return "failed";
  }
  return "none";
}

AdUnit::LoadStatus AdUnit::loadStatus() const {
  // The debug switch makes a loaded ad look as if it were still loading. Code that needs the real
  // state reads _loadStatus directly.
  if (_loadStatus == LoadStatus::loaded && isNotReadyDebug) return LoadStatus::loading;
  return _loadStatus;
}

IAdUnitCaller* AdUnit::caller() {
  // Dispose releases the container, so it is made anew here and the callers below need to test
  // only the owner for null.
  if (!c_) c_ = std::make_shared<CallerContainer>();
  return c_->caller;
}

AdNetworksHelper* AdUnit::helper() {
  IAdUnitCaller* owner = caller();
  return owner != nullptr ? &owner->helper() : nullptr;
}

bool AdUnit::IsAdsAllowed() {
  IAdUnitCaller* owner = caller();
  // A unit without an owner counts as allowed.
  return owner == nullptr || owner->IsAdsAllowed();
}

bool AdUnit::IsAdsEnabledPreference() {
  IAdUnitCaller* owner = caller();
  const std::string key = owner != nullptr ? owner->adsEnabledPlayerPrefString()
                                           : std::string(IAdUnitCaller::ADS_ENABLED_KEY_DEFAULT);
  return PlayerPrefs::GetInt(key, 1) == 1;
}

AdUnit* AdUnit::GetDefaultUnitSameType() {
  IAdUnitCaller* owner = caller();
  if (owner == nullptr) return nullptr;
  switch (_unitType) {
    case AdUnitType::banner: return owner->GetBanner("");
    case AdUnitType::interstitial: return owner->GetInterstitial("");
    case AdUnitType::rewarded_video: return owner->GetRewardedVideo("");
    case AdUnitType::none: return nullptr;
  }
  return nullptr;
}

// A unit with _unitName "Inter" and _name "main" keeps its shows under "c_Inter_main_show".
// Changing either name starts the totals again from 0.
std::string AdUnit::GetAdUnitPrefsIdentifier(std::string_view postfix) const {
  std::string key = "c_";
  key += _unitName;
  key += '_';
  key += _name;
  key += '_';
  key += postfix;
  return key;
}

int AdUnit::counterShowTotal() const { return PlayerPrefs::GetInt(GetAdUnitPrefsIdentifier("show"), 0); }
int AdUnit::counterClickTotal() const { return PlayerPrefs::GetInt(GetAdUnitPrefsIdentifier("click"), 0); }

void AdUnit::SetCounterShowTotal(int value) {
  PlayerPrefs::SetInt(GetAdUnitPrefsIdentifier("show"), value);
  Log("show++  " + NumberText::ToText(_counterShow));
}

void AdUnit::SetCounterClickTotal(int value) { PlayerPrefs::SetInt(GetAdUnitPrefsIdentifier("click"), value); }

void AdUnit::AddClick() {
  ++_counterClick;
  SetCounterClickTotal(counterClickTotal() + 1);
}

void AdUnit::Log(std::string_view message) const {
  std::string line = _unitName + " " + _name + ": ";
  line += message;
  // Before initialisation lines are written whatever the owner's log setting; afterwards they need
  // an owner with logging on.
  if (!_isInitialized) {
    IAdUnitCaller::Log("[NOT-INTIED] " + line);
    return;
  }
  const IAdUnitCaller* owner = c_ ? c_->caller : nullptr;
  if (owner != nullptr && owner->isLog()) IAdUnitCaller::Log(line);
}

// The weak reference does not keep the token alive: once the unit is destroyed or Dispose has
// replaced life_, lock fails and the action, which uses the unit, is skipped.
std::function<void()> AdUnit::WhileAlive(std::function<void()> action) {
  return [life = std::weak_ptr<int>(life_), action = std::move(action)] {
    if (life.lock()) action();
  };
}

void AdUnit::LoadAfter(float seconds) {
  if (AdNetworksHelper* h = helper()) (void)h->ActionDelayed(WhileAlive([this] { Load(); }), seconds);
}

void AdUnit::SetLoadStatus(LoadStatus value) {
  // Setting the same status again neither counts a show nor calls the listeners.
  if (value == _loadStatus) return;
  if (value == LoadStatus::showing) {
    ++_counterShow;
    SetCounterShowTotal(counterShowTotal() + 1);
    Log("Show++   " + NumberText::ToText(_counterShow));
  }
  // Counters and status are updated before the event, so a listener that reads the unit sees the
  // new state.
  _loadStatus = value;
  Log("Status changed: " + std::string(StatusName(value)));
  onStatusChanged.Invoke(value);
}

void AdUnit::Initialize(bool GDPRConsent, IAdUnitCaller* owner) {
  if (!c_) c_ = std::make_shared<CallerContainer>();
  // The owner is stored even for a unit without an identifier, because IsLoaded then asks the
  // owner for another unit of the same type.
  c_->caller = owner;
  if (identifier.empty()) {
    Log("No identifier on init. Skipping.");
    return;
  }
  _GDPRConsent = GDPRConsent;
  _isInitialized = true;
  Log("AdUnit Initialized");
  Load();
}

bool AdUnit::isCanLoad() {
  if (_loadStatus == LoadStatus::loading || (_loadStatus == LoadStatus::loaded && isNotReadyDebug)) {
    Log("Already loading");
    return false;
  }
  if (_loadStatus == LoadStatus::loaded) {
    Log("Already loaded");
    return false;
  }
  // A reload scheduled earlier must not pull the ad on screen back to loading; its close reloads.
  if (_loadStatus == LoadStatus::showing) {
    Log("Already showing");
    return false;
  }
  // The preference stops only interstitials from loading; banners are held back in Show, and
  // rewarded ads ignore it.
  if (!IsAdsEnabledPreference() && _unitType == AdUnitType::interstitial) {
    Log("Not load! Ads disabled!");
    return false;
  }
  if (!IsAdsAllowed()) {
    Log("Ads not allowed!");
    return false;
  }
  return true;
}

void AdUnit::Load() {
  if (isCanLoad()) {
    SetLoadStatus(LoadStatus::loading);
    return;
  }
  RetryLoadAfter();
}

void AdUnit::RetryLoadAfter() {
  // In these states a load is under way or an ad is held, so no retry is needed. What remains is
  // none or failed, refused by the preference or the owner; the retry goes through Load again and
  // so repeats until loading is permitted.
  if (_loadStatus == LoadStatus::loading || _loadStatus == LoadStatus::loaded || _loadStatus == LoadStatus::showing) {
    return;
  }
  Log("Retry Load after a 2 seconds...");
  LoadAfter(RETRY_REFUSED_SECONDS);
}

void AdUnit::OnLoaded() {
  Log("Loaded " + std::string(StatusName(loadStatus())));
  SetLoadStatus(LoadStatus::loaded);
}

void AdUnit::OnLoadingFailed() {
  Log("Load failed " + std::string(StatusName(loadStatus())));
  SetLoadStatus(LoadStatus::failed);
  // With a connection the retry is timed; without one it waits for the connection to return
  // instead of failing over and over.
  if (AdNetworksHelper::isInternetConnectionAvailable()) {
    Log("Retry after 5s...");
    LoadAfter(RETRY_FAILED_SECONDS);
    return;
  }
  Log("NO INTERNET - waiting");
  if (AdNetworksHelper* h = helper()) (void)h->WaitInternetConnection(WhileAlive([this] { Load(); }));
}

void AdUnit::OnShowFailed() {
  Log("Show Failed - Retry after 5s...");
  // The failed status comes first because isCanLoad would refuse the reload while the unit still
  // counted as showing.
  SetLoadStatus(LoadStatus::failed);
  LoadAfter(RETRY_FAILED_SECONDS);
  if (_unitType == AdUnitType::banner) return;
  Debug::Log("####### HIDE ON FAILED");
  if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
}

void AdUnit::Show() { Show(false); }

void AdUnit::Show(bool isForced) {
  if (_isWaitForShowing) {
    Log("Show skip, cuz unit already waiting for showing!");
    return;
  }
  Log("Show " + std::string(StatusName(loadStatus())) + "  " + TimeText(Time::time()));
  if (_unitType != AdUnitType::rewarded_video && !IsAdsEnabledPreference()) {
    Log("Ads is disabled!");
    return;
  }
  _isNeedToShow = true;
  // The time doubles as the stamp of this request, which ForcedShowContinuation compares later.
  _timeShowWait = Time::time();
  if (loadStatus() == LoadStatus::loaded) {
    Log("Status OK - Showing");
    // The show is counted and announced before _ShowAds runs, so a failure reported from inside it
    // moves the status on from showing.
    SetLoadStatus(LoadStatus::showing);
    _ShowAds();
    return;
  }
  if (loadStatus() == LoadStatus::none) {
    Log("Trying to show but not loaded and non loading - Load.");
    Load();
  }
  AdNetworksHelper* h = helper();
  // Only a forced request waits for the ad, and only with a connection and a helper to run the
  // routine; otherwise the request ends in _AdsNotShowedHandler.
  if (AdNetworksHelper::isInternetConnectionAvailable() && isForced && h != nullptr) {
    Log("Forced showing!");
    (void)h->StartRoutine(WaitInitAndLoad(life_, _timeShowWait));
    return;
  }
  _AdsNotShowedHandler();
}

void AdUnit::ForcedShowContinuation(float stamp) {
  // The stamp is an untouched copy, so exact comparison works. A wait begun at 12.5 s is dropped
  // if a newer Show has since set the time to 14 s.
  if (stamp != _timeShowWait) {
    Debug::Log("Not show! : " + TimeText(stamp) + " == " + TimeText(_timeShowWait));
    return;
  }
  Debug::Log("SHOW  " + TimeText(stamp) + " == " + TimeText(_timeShowWait));
  Show();
}

Routine AdUnit::WaitInitAndLoad(std::weak_ptr<int> life, float stamp) {
  if (identifier.empty()) {
    Log("No identifier. Skip.");
    co_return;
  }
  Log("Wait initAndLoad");
  _isWaitForShowing = true;
  // The frames of the wait may be skipped: each adds its delta to the timer as a step would, and the
  // unit's state (read between frames) asks for the next frame once it is what the loop waits for,
  // or the unit is gone.
  struct Wait {
    AdUnit* unit;
    std::weak_ptr<int> life;
    float timer = 0.f;
    bool forLoad = false;
  } wait{this, life};
  const auto count = [](void* w) { static_cast<Wait*>(w)->timer += Time::deltaTime(); };
  const auto ready = [](const void* w) {
    const Wait& self = *static_cast<const Wait*>(w);
    if (self.life.expired()) return true;
    return self.forLoad ? self.unit->loadStatus() == LoadStatus::loaded : self.unit->_isInitialized;
  };
  float& timer = wait.timer;
  const auto next = [&] { return NextSteppedFrame{Time::timeAsDouble() + (_TIME_TO_WAIT - timer), count, &wait, ready}; };
  while (!_isInitialized && timer < _TIME_TO_WAIT) {
    co_await next();
    if (!life.lock()) co_return;
    timer += Time::deltaTime();
  }
  wait.forLoad = true;
  while (loadStatus() != LoadStatus::loaded && timer < _TIME_TO_WAIT) {
    co_await next();
    if (!life.lock()) co_return;
    timer += Time::deltaTime();
  }
  // A wait that used up its whole time fails even if the ad arrived in that very frame's step.
  if (timer >= _TIME_TO_WAIT) {
    Log("Wait FAIL (" + TimeText(timer) + ")");
  } else {
    Log("Wait OK!");
    if (!_isNeedToShow) {
      Log("Show dismissed!");
    } else if (_isWaitForShowing) {
      Log("SHOWING after waiting");
      _isWaitForShowing = false;
      ForcedShowContinuation(stamp);
    } else {
      Log("Cancelled by NoWaiting!");
    }
  }
  _isWaitForShowing = false;
}

void AdUnit::_OnAdsShowTrigger() {
  OnShowed.Invoke();
  OnAdsTypeShowed.Invoke(_unitType);
}

void AdUnit::_OnClosed() {
  Log("Closed " + std::string(StatusName(loadStatus())));
  // With the status at none, listeners of OnClosed see a finished ad and the Load below is
  // accepted. If a listener has already started a load, that last Load is refused without
  // scheduling a retry.
  SetLoadStatus(LoadStatus::none);
  OnClosed.Invoke();
  if (_unitType != AdUnitType::banner) {
    if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
  }
  Load();
}

void AdUnit::CountersReset(bool isTotal) {
  if (isTotal) {
    SetCounterClickTotal(0);
    // An ad on screen counts as one show after a reset, here and in the session counter below. The
    // value is written directly, since SetCounterShowTotal would also log a show.
    PlayerPrefs::SetInt(GetAdUnitPrefsIdentifier("show"), _loadStatus == LoadStatus::showing ? 1 : 0);
    return;
  }
  _counterShow = _loadStatus == LoadStatus::showing ? 1 : 0;
  _counterClick = 0;
}

bool AdUnit::IsLoaded() {
  if (identifier.empty()) {
    AdUnit* fallback = GetDefaultUnitSameType();
    // Refusing itself or another unit without an identifier keeps the fallback to a single step,
    // so the call cannot recurse endlessly.
    if (fallback == nullptr || fallback == this || fallback->identifier.empty()) return false;
    return fallback->IsLoaded();
  }
  return _isInitialized && !isNotReadyDebug && _loadStatus == LoadStatus::loaded;
}

void AdUnit::Dispose() {
  // Logged before the container goes, because Log finds the owner through it.
  Log("Unit Dispose");
  c_.reset();
  // Reloads, waits and queued reports already scheduled end here.
  life_ = std::make_shared<int>(0);
}

}  // namespace sixths
