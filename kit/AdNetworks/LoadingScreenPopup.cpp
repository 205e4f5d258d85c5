#include "kit/AdNetworks/LoadingScreenPopup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/AdNetworks/AdUnit.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {

namespace {
const TypeRegistration<LoadingScreenPopup, Behaviour> registration{"LoadingScreenPopup"};

// Above zero, so a show without a countdown still passes through the first loop, for a single
// frame at usual frame times.
constexpr float PRE_SHOW_WITHOUT_BREAK = 0.001f;
constexpr float ENDED_TIMER = 5.f;
constexpr Rgba BACKDROP = Rgba::FromHex(0x101418, 235);
constexpr Rgba TEXT_COLOUR = Rgba::FromHex(0xF2F2F2);

Sprite Plain() {
  Sprite sprite;
  sprite.name = "plain";
  return sprite;
}
}  // namespace

LoadingScreenPopup* LoadingScreenPopup::instance() {
  if (LoadingScreenPopup* live = _instance.Get()) return live;
  if (LoadingScreenPopup* found = Object::FindObjectOfType<LoadingScreenPopup>()) _instance = found;
  return _instance.Get();
}

void LoadingScreenPopup::Awake() {
  // The first screen to awake claims the slot and survives scene loads; a later one leaves it
  // alone.
  if (!_instance) {
    _instance = this;
    Object::DontDestroyOnLoad(gameObject());
  }
  if (!_panel) BuildView();
}

void LoadingScreenPopup::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the screen in use.
  if (_instance.Get() == this) _instance = nullptr;
  // A stopped game clock must not outlive the screen that stopped it.
  if (State() && _isTimeStop) Time::SetTimeScale(_timescale);
}

void LoadingScreenPopup::BuildView() {
  using W = InterfaceWidgets;
  GameObject* root = GameObject::Create("AdBreakScreen", transform());
  W::MakeCanvas(root, CANVAS_ORDER, {720.f, 1280.f});

  // The backdrop takes every press, so the game below cannot be played during the break.
  RectTransform* panel = W::Stretch("AdBreakPanel", root->transform());
  W::AddImage(panel, Plain(), BACKDROP);
  W::AddText(W::Widget("AdBreakTitle", panel, {0.5f, 0.5f}, {0.f, 140.f}, {600.f, 90.f}), "Ad break", 56.f, TEXT_COLOUR);
  RectTransform* counter = W::Widget("AdBreakCounter", panel, {0.5f, 0.5f}, {0.f, -20.f}, {300.f, 200.f});
  _textCountdown = W::AddText(counter, "", 140.f, TEXT_COLOUR);
  _counterPanel = counter->gameObject();
  _panel = panel->gameObject();
  panel->gameObject()->SetActive(false);
}

void LoadingScreenPopup::SetTimings(const AdsLoadingScreenTimings* timings) {
  if (timings != nullptr) _timingsCurrent = *timings;
  else _timingsCurrent.reset();
}

float LoadingScreenPopup::CountdownDuration() const {
  // The legacy pair ignores both timing sets: by default 2.5 s here and 3 + 1 = 4 in
  // StartingCount.
  if (isSetLegacy) return _timeAdsBreakCounting;
  return (_timingsCurrent ? *_timingsCurrent : _timings).timeToShow();
}

int LoadingScreenPopup::StartingCount() const {
  if (isSetLegacy) return _adsBreakCountingTicks + 1;
  return (_timingsCurrent ? *_timingsCurrent : _timings).startingCount();
}

std::string LoadingScreenPopup::CountdownText() const {
  const Text* text = _textCountdown.Get();
  return text != nullptr ? text->text : std::string();
}

bool LoadingScreenPopup::State() const {
  const GameObject* panel = _panel.Get();
  return panel != nullptr && panel->activeSelf();
}

void LoadingScreenPopup::SetState(bool isOn) {
  if (GameObject* panel = _panel.Get()) panel->SetActive(isOn);
  if (GameObject* counter = _counterPanel.Get()) counter->SetActive(isOn && _isAdsBreak);
  if (_isTimeStop) {
    if (isOn) {
      // Saved before the clock stops, so switching off brings back the speed the game had, which
      // need not be 1.
      _timescale = Time::timeScale();
      Time::SetTimeScale(0.f);
    } else {
      Time::SetTimeScale(_timescale);
    }
  }
  if (isOn) timeEnabled = Time::unscaledTime();
}

float LoadingScreenPopup::TimeSinceShowed() const { return Time::unscaledTime() - timeEnabled; }

bool LoadingScreenPopup::IsUnitLoaded() const {
  // The raw pointer is followed only while the token is alive, since the unit may be destroyed
  // during the wait.
  if (_adUnit == nullptr || !_adUnitLife.lock()) return false;
  return _adUnit->loadStatus() == AdUnit::LoadStatus::loaded;
}

void LoadingScreenPopup::Show(AdUnit* unit, std::function<void()> onShow, std::function<void()> onFail) {
  _adUnit = unit;
  _adUnitLife = unit != nullptr ? unit->lifeToken() : std::weak_ptr<int>();
  _actionOnShow = std::move(onShow);
  _onFail = std::move(onFail);
  // The running sequence picks up the new unit and callbacks; its current phase restarts from
  // zero, with the countdown length it began with.
  if (_isShowing) {
    timer = 0.f;
    return;
  }
  const float preShow = _isAdsBreak ? CountdownDuration() : PRE_SHOW_WITHOUT_BREAK;
  (void)StartCoroutine(ShowingSequence(++_sequence, preShow, _isAdsBreak));
}

Routine LoadingScreenPopup::ShowingSequence(unsigned sequence, float preShowTime, bool isCountdown) {
  SetState(true);
  _isShowing = true;
  co_await NextFrame{};

  const float startingCount = static_cast<float>(StartingCount());
  timer = 0.f;
  while (_sequence == sequence && _isShowing && timer < preShowTime) {
    if (isCountdown) {
      const float fraction = std::clamp(timer / preShowTime, 0.f, 1.f);
      // With 2.5 s and a count of 4, timer 0 gives 5, 1.25 gives floor(2.5) = 2, and 2.4 gives
      // floor(0.2) = 0.
      const float value = (startingCount + 1.f) * (1.f - fraction);
      if (Text* text = _textCountdown.Get()) text->text = NumberText::ToText(static_cast<int>(std::floor(value)));
    }
    co_await NextFrame{};
    timer += Time::unscaledDeltaTime();
  }

  timer = 0.f;
  while (_sequence == sequence && _isShowing && timer < _timeToShow && !IsUnitLoaded()) {
    co_await NextFrame{};
    timer += Time::unscaledDeltaTime();
  }
  // A show that was ended or replaced meanwhile acts no more.
  if (_sequence != sequence || !_isShowing) co_return;

  // The time is tested again because the loop can end with both conditions met: a unit that loads
  // in the frame taking the timer from 3.99 to 4.01 counts as failed.
  if (timer < _timeToShow && IsUnitLoaded()) {
    Debug::Log("###Spinner: Show Action!");
    // Moved out first, since the action may call Hide, and EndShow would then clear the function
    // while it runs. The screen stays up afterwards until Hide or the time limit.
    if (std::function<void()> action = std::exchange(_actionOnShow, nullptr)) action();
    co_return;
  }
  Debug::Log("###Spinner: FAIL Action!");
  if (std::function<void()> action = std::exchange(_onFail, nullptr)) action();
}

void LoadingScreenPopup::Hide() {
  if (_isShowing) EndShow();
}

void LoadingScreenPopup::EndShow() {
  Debug::Log("##### HIDE");
  _adUnit = nullptr;
  _adUnitLife.reset();
  _actionOnShow = nullptr;
  _onFail = nullptr;
  _isShowing = false;
  // Clearing _isShowing is not enough: a new show sets it again, and the old coroutine would carry
  // on beside the new one.
  ++_sequence;
  timer = ENDED_TIMER;
  SetState(false);
}

FrameDue LoadingScreenPopup::UpdateDue() const {
  // Update only ends a show that has been up too long, so it is due when that time comes.
  if (!State()) return FrameDue::Never();
  return FrameDue::AtUnscaledTime(static_cast<double>(timeEnabled) + std::max(_timeToShow, CountdownDuration()) + SAFETY_MARGIN);
}

void LoadingScreenPopup::Update() {
  if (!State()) return;
  // Counted from the last SetState(true), so replacing a show does not extend it; the defaults
  // give max(4, 2.5) + 0.2 = 4.2 s.
  if (TimeSinceShowed() > std::max(_timeToShow, CountdownDuration()) + SAFETY_MARGIN) EndShow();
}

}  // namespace sixths
