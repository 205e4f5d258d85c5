// The base of every ad unit: one placement of one ad format, bound to one mediation ad-unit id. It
// owns the load/show state machine (every status change goes through one setter), the retry timings
// after a refused or failed load, the wait for a load when a show is forced, the status and show
// events, and the show and click counters (since start, and persisted totals under
// "c_" + kind + "_" + name + "_" + postfix).
//
// Main thread only: the mediation-backed units hand SDK reports over to the main thread before they
// reach this class. Delayed work captures a weak life token, so it does nothing once the unit is
// disposed or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace sixths {

class AdNetworksHelper;
class IAdUnitCaller;

class AdUnit {
 public:
  enum class AdUnitType : std::int32_t { none = 0, banner = 1, interstitial = 2, rewarded_video = 3 };
  enum class LoadStatus : std::int32_t { none = 0, loading = 1, loaded = 2, showing = 3, failed = 4 };

  struct CallerContainer {
    IAdUnitCaller* caller = nullptr;
  };

  static constexpr float _TIME_TO_WAIT = 90.f;
  static constexpr float RETRY_REFUSED_SECONDS = 2.f;
  static constexpr float RETRY_FAILED_SECONDS = 5.f;

  AdUnit();
  AdUnit(std::string name, std::string identifier);
  AdUnit(const AdUnit&) = delete;
  AdUnit& operator=(const AdUnit&) = delete;
  virtual ~AdUnit();

  [[nodiscard]] static std::string_view StatusName(LoadStatus status);

  // --- Configuration ----------------------------------------------------------------------------
  std::string _name;       // the unit's name in its set; empty for the default unit
  std::string identifier;  // the mediation ad-unit id; empty: no ad of its own
  bool isNotReadyDebug = false;

  // --- Events -----------------------------------------------------------------------------------
  Event<> OnClosed;
  Event<LoadStatus> onStatusChanged;
  Event<> OnShowed;
  static Event<AdUnitType> OnAdsTypeShowed;

  // --- Reading ----------------------------------------------------------------------------------
  // The effective status: loading while a loaded unit has isNotReadyDebug set.
  [[nodiscard]] LoadStatus loadStatus() const;
  [[nodiscard]] virtual bool IsLoaded();
  [[nodiscard]] bool isIdentifierValid() const { return !identifier.empty(); }
  [[nodiscard]] const std::string& name() const { return _name; }
  [[nodiscard]] const std::string& unitName() const { return _unitName; }
  [[nodiscard]] AdUnitType unitType() const { return _unitType; }
  [[nodiscard]] bool isInitialized() const { return _isInitialized; }
  [[nodiscard]] bool isWaitForShowing() const { return _isWaitForShowing; }
  [[nodiscard]] int counterShow() const { return _counterShow; }
  [[nodiscard]] int counterClick() const { return _counterClick; }
  [[nodiscard]] int counterShowTotal() const;
  [[nodiscard]] int counterClickTotal() const;
  [[nodiscard]] std::string GetAdUnitPrefsIdentifier(std::string_view postfix) const;
  [[nodiscard]] bool GDPRConsent() const { return _GDPRConsent; }
  // Expires when the unit is disposed or destroyed: work queued for the unit checks it first.
  [[nodiscard]] std::weak_ptr<int> lifeToken() const { return life_; }

  // --- Virtual operations -----------------------------------------------------------------------
  virtual void CountersReset(bool isTotal);
  virtual void Initialize(bool GDPRConsent, IAdUnitCaller* caller);
  virtual void Show();
  virtual void Show(bool isForced);
  virtual void Dispose();
  virtual void Load();
  virtual void OnLoadingFailed();
  virtual void OnShowFailed();
  virtual void OnLoaded();

 protected:
  virtual void _ShowAds() = 0;
  virtual void _AdsNotShowedHandler() = 0;
  virtual void _OnClosed();
  virtual void _OnAdsShowTrigger();

  // Writing the status: the one place where it changes (counts shows, logs, raises the event).
  void SetLoadStatus(LoadStatus value);
  [[nodiscard]] LoadStatus storedStatus() const { return _loadStatus; }
  [[nodiscard]] bool isCanLoad();
  void RetryLoadAfter();
  void Log(std::string_view message) const;

  // The caller, or nullptr once disposed (the container is then made anew, empty).
  [[nodiscard]] IAdUnitCaller* caller();
  [[nodiscard]] AdNetworksHelper* helper();
  [[nodiscard]] bool IsAdsAllowed();
  [[nodiscard]] bool IsAdsEnabledPreference();
  [[nodiscard]] AdUnit* GetDefaultUnitSameType();
  void AddClick();
  void SetCounterShowTotal(int value);
  void SetCounterClickTotal(int value);

  // `action` guarded by the unit's life: it does nothing once the unit is disposed or destroyed.
  [[nodiscard]] std::function<void()> WhileAlive(std::function<void()> action);
  // Reload after `seconds` of real time.
  void LoadAfter(float seconds);

  std::string _unitName;
  AdUnitType _unitType = AdUnitType::none;
  bool _isNeedToShow = false;
  float _timeShowWait = 0.f;

 private:
  Routine WaitInitAndLoad(std::weak_ptr<int> life, float stamp);
  void ForcedShowContinuation(float stamp);

  std::shared_ptr<CallerContainer> c_;
  bool _GDPRConsent = false;
  bool _isInitialized = false;
  int _counterShow = 0;
  int _counterClick = 0;
  LoadStatus _loadStatus = LoadStatus::none;
  bool _isWaitForShowing = false;
  std::shared_ptr<int> life_;
};

}  // namespace sixths
