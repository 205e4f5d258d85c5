/*
 * Connects the analytics service to the Facebook SDK. The app is activated when the singleton
 * awakes and on each return from pause, with the SDK initialised first if needed. Events and
 * consent go straight to the current SDK object, and readiness is read from it on each check, so
 * no copy of that state is kept here.
 */
#include "kit/analytics/FacebookEventLogger.h"

#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {
namespace {

const TypeRegistration<FacebookEventLogger, Behaviour> registration{FacebookEventLogger::NAME};

}  // namespace

void FacebookEventLogger::Awake() {
  // Set before the base Awake, so whatever runs there already sees the name.
  _name = NAME;
  GdprDependAnalyticsService::Awake();
}

void FacebookEventLogger::AwakeSingleton() { _ActivateApp(); }

void FacebookEventLogger::OnApplicationPause(bool paused) {
  if (!paused) _ActivateApp();
}

void FacebookEventLogger::_ActivateApp() {
  const auto sdk = IFacebookSdk::Current();
  if (sdk->IsInitialized()) {
    Log("Facebook initialized. ActivateApp.");
    sdk->ActivateApp();
    return;
  }
  Log("Facebook not initialized - Init");
  // The activation belongs to the app, not to this object: it happens even if the logger is gone.
  sdk->Init([self = Ref<FacebookEventLogger>(this)] {
    if (FacebookEventLogger* logger = self.Get()) logger->Log("Activate app after init");
    IFacebookSdk::Current()->ActivateApp();
  });
}

void FacebookEventLogger::OnInitialization() { Log("OnInitialization"); }

bool FacebookEventLogger::CheckConditions() { return IFacebookSdk::Current()->IsInitialized(); }

void FacebookEventLogger::SendEvent(const std::string& name, FacebookEventParameters& parameters) {
  // The empty optional means the event carries no value to sum.
  IFacebookSdk::Current()->LogAppEvent(name, std::nullopt, parameters);
}

void FacebookEventLogger::ApplyConsentToSdkCollection() {
  // One consent answer drives both switches, so withdrawn consent turns both off at the next call.
  const bool enabled = isConsentAllowed();
  const auto sdk = IFacebookSdk::Current();
  sdk->SetAdvertiserIdCollectionEnabled(enabled);
  sdk->SetAutoLogAppEventsEnabled(enabled);
}

}  // namespace sixths
