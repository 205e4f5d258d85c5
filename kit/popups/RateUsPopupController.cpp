#include "kit/popups/RateUsPopupController.h"

#include <fmt/format.h>

#include <random>

#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/popups/InappReviewsController.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {

const TypeRegistration<RateUsPopupController, SingletonMono<RateUsPopupController>> registration{
    "RateUsPopupController"};

// Mixed into the run's seed for the percentile roll's own stream.
constexpr std::uint32_t PERCENT_STREAM_SALT = 0x52415445u;

std::string TimeText(const DateTime& time) { return FirebaseRemoteConfigController::GeneralDateTime(time); }

}  // namespace

bool RateUsPopupController::Logs() const { return _isLog && Debug::LogsNormalLines(); }

void RateUsPopupController::Log(std::string_view text) const {
  if (Logs()) Debug::Log(std::string(LOG_PREFIX).append(text));
}

// The defaults are added before ResetNextTimeShow reads the delay, so that the scene's seconds can
// count. The subscription comes after it, so a later update replaces the time set here.
void RateUsPopupController::Start() {
  EnsureResetHook();
  _timeStart = DateTime::UtcNow();
  Log(" Set Fbase Dafaults...");
  FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
  if (remote != nullptr) {
    remote->AddDefault(SHOW_PERCENTAGE_KEY, SHOW_PERCENTAGE_DEFAULT);
    remote->AddDefault(MATCHES_REQUIRED_KEY, NumberText::ToText(_showAfterEventCounted));
    remote->AddDefault(DELAY_KEY, NumberText::ToText(_secondsToNextShowing));
  }
  ResetNextTimeShow();
  if (remote != nullptr) {
    updatedSubscription_ = remote->onUpdated.Subscribe([this] { OnFbaseUpdated(); }, *this);
    subscribed_ = true;
  }
  _timeStart = DateTime::UtcNow();
  if (_isTriggerOnStart && !_isTriggeredOnStart) {
    _isTriggeredOnStart = true;
    StartCoroutine(StartTrigger());
  }
}

// The subscribed callback captures this object, so it has to be removed before the object goes.
// After the first update subscribed_ is already false and nothing is left to remove.
void RateUsPopupController::OnDestroy() {
  if (subscribed_) {
    if (FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::Existing()) {
      remote->onUpdated.Unsubscribe(updatedSubscription_);
    }
    subscribed_ = false;
  }
  SingletonMono<RateUsPopupController>::OnDestroy();
}

void RateUsPopupController::OnFbaseUpdated() {
  Log("OnFbaseUpdated");
  if (subscribed_) {
    if (FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::Existing()) {
      remote->onUpdated.Unsubscribe(updatedSubscription_);
    }
    subscribed_ = false;
  }
  const int delay = RemoteInt(DELAY_KEY);
  nextTimeShow_ = _timeStart.AddSeconds(delay);
  if (Logs()) Log(fmt::format("Set NextTimeShow {} |  delay {}", TimeText(nextTimeShow_), delay));
}

// Without a remote controller each threshold reads as 0: no wait and no events are required, but a
// rolled percentile, being at least 1, fails its gate.
int RateUsPopupController::RemoteInt(const char* key) const {
  FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::Existing();
  return remote != nullptr ? remote->GetValue<int>(key, 0) : 0;
}

int RateUsPopupController::PlayerPercent() const {
  if (PlayerPrefs::HasKey(RATE_US_PERCENT_KEY)) return PlayerPrefs::GetInt(RATE_US_PERCENT_KEY);
  if (_isDebug) return 0;
  // Its own stream derived from the run's seed: the roll is repeatable by --seed and never moves the
  // game's draws (the pieces dealt after the first clearing).
  std::mt19937 stream(Random::seed() ^ PERCENT_STREAM_SALT);
  const int percent = std::uniform_int_distribution<int>(PERCENT_ROLL_MIN, PERCENT_ROLL_END - 1)(stream);
  PlayerPrefs::SetInt(RATE_US_PERCENT_KEY, percent);
  if (Logs()) Log(fmt::format("User RateUs percent is {}", percent));
  return percent;
}

bool RateUsPopupController::IsExperimentPassed() const {
  const int remotePercent = RemoteInt(SHOW_PERCENTAGE_KEY);
  if (Logs()) Log(fmt::format("firebase percent is {}", remotePercent));
  return remotePercent >= PlayerPercent();
}

bool RateUsPopupController::IsTimePassed() const { return DateTime::UtcNow() > nextTimeShow_; }

bool RateUsPopupController::IsReady() {
  const bool timePassed = IsTimePassed();
  const int counter = EventsCounter();
  const int required = RemoteInt(MATCHES_REQUIRED_KEY);
  if (timePassed && counter >= required) {
    if (Logs()) Log(fmt::format("Dialog ready! ({}/{}", counter, required));
    return true;
  }
  // Not Logs(): the delay's remote read writes a line of its own even when this controller's lines are off.
  if (Debug::LogsNormalLines()) {
    Log(fmt::format("Dialog not ready. Time: {} | now {} | next {} | delay {} | events {}", NumberText::ToText(timePassed),
                    TimeText(DateTime::UtcNow()), TimeText(nextTimeShow_), RemoteInt(DELAY_KEY), counter));
  }
  return false;
}

// When counts are saved between sessions, the stored number replaces the field at each read;
// otherwise the count ends with this object.
int RateUsPopupController::EventsCounter() {
  if (_isSaveEventCountingBetweenSessions) _eventsCounter = PlayerPrefs::GetInt(EVENTS_COUNTER_KEY, 0);
  return _eventsCounter;
}

void RateUsPopupController::SetEventsCounter(int value) {
  _eventsCounter = value;
  if (_isSaveEventCountingBetweenSessions) PlayerPrefs::SetInt(EVENTS_COUNTER_KEY, value);
  if (Logs()) Log(fmt::format("Set {} events", value));
}

void RateUsPopupController::AddEventCounter() {
  const int counted = EventsCounter() + 1;
  _eventsCounter = counted;
  if (_isSaveEventCountingBetweenSessions) PlayerPrefs::SetInt(EVENTS_COUNTER_KEY, counted);
  if (Logs()) Log(fmt::format("counted {} events", counted));
}

void RateUsPopupController::ResetNextTimeShow() {
  nextTimeShow_ = DateTime::UtcNow().AddSeconds(RemoteInt(DELAY_KEY));
  if (Logs()) Log(fmt::format("Next show allowed at: {}", TimeText(nextTimeShow_)));
}

// Waits in real time, so a paused or slowed game clock does not hold it up. The check counts an
// event of its own, and with a delay of 90 the time gate is still closed after these 2 seconds.
Routine RateUsPopupController::StartTrigger() {
  co_await WaitForSecondsRealtime{START_TRIGGER_DELAY};
  Log("Trigger OnStart now.");
  ShowReviewCheck(true, 0.f);
}

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
  if (isAddEvent) AddEventCounter();
  if (PlayerPrefs::GetInt(ALREADY_RATED_KEY, 0) == 1) {
    Log("Already rated");
    return;
  }
  // In this order: each gate writes its own lines.
  const bool experimentPassed = IsExperimentPassed();
  const bool ready = IsReady();
  if (Logs()) Log(NumberText::ToText(experimentPassed) + " " + NumberText::ToText(ready));
  if (!IsExperimentPassed() || !IsReady()) return;
  if (delay <= NO_DELAY) {
    ShowReviewNow();
  } else {
    StartCoroutine(ShowDelayed(delay));
  }
}

Routine RateUsPopupController::ShowDelayed(float delay) {
  co_await WaitForSeconds{delay};
  ShowReviewNow();
}

// Listeners of onDialogShow run before the mark is stored. The mark is set before the flow starts,
// so it stands whatever comes of the flow.
void RateUsPopupController::ShowReviewNow() {
  onDialogShow.Invoke();
  ResetNextTimeShow();
  PlayerPrefs::SetInt(ALREADY_RATED_KEY, 1);
  Log("Show Review");
  InappReviewsController::Show();
}

// The static initialiser runs once, so repeated starts add a single hook. The hook clears the
// start trigger's flag, which lets the trigger run again after an engine reset.
void RateUsPopupController::EnsureResetHook() {
  static const bool registered = [] {
    Engine::AddResetHook([] { _isTriggeredOnStart = false; });
    return true;
  }();
  (void)registered;
}

}  // namespace sixths
