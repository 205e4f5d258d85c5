// The ad-break screen: a full-screen panel that covers the game while a full-screen ad is prepared.
// It can first count down ("ad break"), then waits up to 4 s for the unit to be loaded and tells it
// to show or to give up; while visible it can stop the game clock. All its timing is real time, so it
// runs while the clock is stopped. A safety net hides it once it has been up longer than
// max(4, countdown) + 0.2 s. At most one exists; units find it through instance().
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "kit/AdNetworks/LoadingScreenTimings.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class AdUnit;
class GameObject;
class Text;

class LoadingScreenPopup : public Behaviour {
 public:
  using AdsLoadingScreenRemoteTiming = sixths::AdsLoadingScreenRemoteTiming;
  using AdsLoadingScreenTimings = sixths::AdsLoadingScreenTimings;

  static constexpr float _timeToShow = 4.0f;
  static constexpr float SAFETY_MARGIN = 0.2f;
  static constexpr int CANVAS_ORDER = 90;

  LoadingScreenPopup() = default;
  LoadingScreenPopup(const LoadingScreenPopup& other) : Behaviour(other) {}

  // The cached screen, else any live one in the scene (cached), else nullptr.
  [[nodiscard]] static LoadingScreenPopup* instance();

  // --- Configuration ----------------------------------------------------------------------------
  AdsLoadingScreenTimings _timings;
  bool isSetLegacy = true;
  float _timeAdsBreakCounting = 2.5f;
  int _adsBreakCountingTicks = 3;
  bool _isTimeStop = true;

  [[nodiscard]] bool isAdsBreak() const { return _isAdsBreak; }
  void SetAdsBreak(bool value) { _isAdsBreak = value; }
  // The timings for the next show (nullptr: the screen's own).
  void SetTimings(const AdsLoadingScreenTimings* timings);

  void Show(AdUnit* unit, std::function<void()> onShow, std::function<void()> onFail);
  // Ends a show in progress; nothing otherwise.
  void Hide();

  [[nodiscard]] bool State() const;
  void SetState(bool isOn);
  [[nodiscard]] float TimeSinceShowed() const;
  [[nodiscard]] bool isShowing() const { return _isShowing; }

  [[nodiscard]] float CountdownDuration() const;
  [[nodiscard]] int StartingCount() const;
  // The countdown text shown now (empty until the countdown writes it).
  [[nodiscard]] std::string CountdownText() const;
  [[nodiscard]] GameObject* panel() const { return _panel.Get(); }

 protected:
  void Awake() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnDestroy() override;

 private:
  Routine ShowingSequence(unsigned sequence, float preShowTime, bool isCountdown);
  void EndShow();
  [[nodiscard]] bool IsUnitLoaded() const;
  void BuildView();

  static inline Ref<LoadingScreenPopup> _instance;

  Ref<GameObject> _panel;
  Ref<Text> _textCountdown;
  Ref<GameObject> _counterPanel;
  std::optional<AdsLoadingScreenTimings> _timingsCurrent;
  AdUnit* _adUnit = nullptr;
  std::weak_ptr<int> _adUnitLife;
  std::function<void()> _actionOnShow;
  std::function<void()> _onFail;
  bool _isAdsBreak = false;
  bool _isShowing = false;
  unsigned _sequence = 0;  // the running showing sequence; a new show or an end moves it on
  float timer = 0.f;
  float timeEnabled = 0.f;
  float _timescale = 1.f;
};

}  // namespace sixths
