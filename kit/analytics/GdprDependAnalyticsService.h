// The base of every service that sends events to an analytics destination (the reward-server stats
// sender, the Firebase and Facebook event loggers). An event is sent at once when the service may
// send; otherwise it waits in a first-in first-out queue that a routine of the service empties, one
// event per frame, once sending becomes possible. Sending needs the player's analytics consent (unless
// the service ignores consent) and the service's own readiness test, CheckConditions.
//
// Derived services override Awake to set _name before calling the base, and implement
// OnInitialization, CheckConditions and SendEvent. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/consent/GDPRConsent.h"
#include "kit/core/SingletonMono.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Event.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

template <typename T, typename T_params>
class GdprDependAnalyticsService : public SingletonMono<T> {
 public:
  // One queued event; the parameters are moved in as given.
  struct EventType {
    std::string name;
    T_params parameters;
  };

  // --- Scene settings ----------------------------------------------------------------------------
  // Writes the "Analytics [<name>]: " lines.
  bool _isLog = true;
  // True: the service initialises as it starts and its events wait only for CheckConditions.
  bool isIgnoreConsent = true;

  // An unnamed event.
  void LogEvent(T_params parameters) { LogEvent(std::string(), std::move(parameters)); }
  // Sends the event now when consent and the readiness test allow it, else queues it.
  void LogEvent(std::string name, T_params parameters) {
    Log("LogEvent: " + name);
    _LogEvent(std::move(name), std::move(parameters));
  }

  // The analytics-consent answer; with consent respected, every answer runs OnInitialization again.
  virtual void onConsentAnalytics(bool isAnalytics) {
    Log("onConsentAnalytics " + NumberText::ToText(isAnalytics));
    _isConsentSet = true;
    _isConsentAnalytics = isAnalytics;
    if (!isIgnoreConsent) {
      Log("Initialization...");
      OnInitialization();
    }
  }

  // --- State, for callers and tests --------------------------------------------------------------
  [[nodiscard]] const std::string& name() const { return _name; }
  [[nodiscard]] std::size_t queueCount() const { return queue.size(); }
  [[nodiscard]] bool isQueueChecking() const { return _isQueueChecking; }
  [[nodiscard]] bool isConsentAllowed() const { return _isConsentAllowed(); }

 protected:
  GdprDependAnalyticsService() = default;
  // A copy carries the settings only: no queue, no consent answer, no subscription.
  GdprDependAnalyticsService(const GdprDependAnalyticsService& other)
      : SingletonMono<T>(other), _isLog(other._isLog), isIgnoreConsent(other.isIgnoreConsent), _name(other._name) {}

  void Start() override {
    if (SingletonMono<T>::Existing() != static_cast<T*>(this)) return;
    if (isIgnoreConsent) {
      Log("Initialization...");
      OnInitialization();
      return;
    }
    if (GDPRConsent* consent = GDPRConsent::instance()) {
      _consent = consent;
      // Bound to this component: a destroyed service is never called.
      _consentSubscription = consent->OnAnalyticsConsent.Subscribe(
          static_cast<GdprDependAnalyticsService*>(this), &GdprDependAnalyticsService::onConsentAnalytics);
    }
  }

  // Deactivating the object ends its routines and leaves the events queued: re-activation resumes
  // sending them.
  void OnEnable() override {
    ForgetEndedRoutine();
    if (!queue.empty() && !_isQueueChecking) StartSending();
  }

  void OnApplicationQuit() override { isQuit = true; }

  // A subclass that overrides OnDestroy calls this one.
  void OnDestroy() override {
    if (!isQuit && _consentSubscription) {
      if (GDPRConsent* consent = _consent.Get()) consent->OnAnalyticsConsent.Unsubscribe(*_consentSubscription);
    }
    _consentSubscription.reset();
    SingletonMono<T>::OnDestroy();
  }

  // The service's own set-up, run when it may start working.
  virtual void OnInitialization() = 0;
  // True when the destination can take events now.
  [[nodiscard]] virtual bool CheckConditions() = 0;
  // Delivers one event; delivery failures are the service's own business.
  virtual void SendEvent(const std::string& name, T_params& parameters) = 0;

  void Log(std::string_view msg) const {
    if (_isLog) Debug::Log("Analytics [" + _name + "]: " + std::string(msg));
  }

  // Waits, a frame at a time, for an answer allowing analytics (a refusal keeps it waiting), then
  // runs `action` when one is given.
  Routine WaitConsent(std::function<void()> action) {
    Log("Start waiting consent...");
    const WaitUntil allowed{[this] { return _isConsentSet && _isConsentAnalytics; }};
    if (!(_isConsentSet && _isConsentAnalytics)) co_await allowed;
    Log("Waiting consent set - OK!");
    if (action) action();
  }

  std::string _name;
  bool isQuit = false;

 private:
  [[nodiscard]] bool _isConsentAllowed() const { return isIgnoreConsent || (_isConsentSet && _isConsentAnalytics); }

  void _LogEvent(std::string name, T_params parameters) {
    if (_isConsentAllowed() && CheckConditions()) {
      Log("Send event: " + name);
      SendEvent(name, parameters);
      return;
    }
    Log("No consent or conditions not met! Add to queue.");
    queue.push_back(EventType{std::move(name), std::move(parameters)});
    ForgetEndedRoutine();
    if (!_isQueueChecking) {
      Log("Waiting to send queue not started. Start waiting...");
      StartSending();
    }
  }

  void StartSending() { _sending = this->StartCoroutine(_SendingQueue()); }
  // A routine ended by deactivation never cleared its flag.
  void ForgetEndedRoutine() {
    if (_isQueueChecking && !_sending.IsRunning()) _isQueueChecking = false;
  }

  // At most one per service (_isQueueChecking). The conditions are tested until they first hold;
  // the queue then drains one event per frame without testing them again.
  Routine _SendingQueue() {
    Log("Start waiting for send queue!");
    _isQueueChecking = true;
    Log("Wait consent..");
    if (!isIgnoreConsent) co_await WaitConsent({});
    Log("Wait conditions...");
    const WaitUntil ready{[this] { return CheckConditions(); }};
    if (!CheckConditions()) co_await ready;
    Log("Waiting consent and conditions OK!");
    Log("Sending events...");
    while (!queue.empty()) {
      EventType event = std::move(queue.front());
      queue.pop_front();
      SendEvent(event.name, event.parameters);
      co_await NextFrame{};
    }
    _isQueueChecking = false;
    Log("Events queue sended OK!");
  }

  bool _isConsentSet = false;
  bool _isConsentAnalytics = false;
  bool _isQueueChecking = false;
  std::deque<EventType> queue;
  Coroutine _sending;
  Ref<GDPRConsent> _consent;
  std::optional<typename Event<bool>::SubscriptionId> _consentSubscription;
};

}  // namespace sixths
