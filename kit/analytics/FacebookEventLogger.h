// Connects the game to the social SDK: initialises it, reports app activation as the logger is made
// and on every return from the background, and sends app events through the analytics queue, which
// holds them until the SDK is initialised. Like every analytics service here it ignores consent.
// KitServices puts one in the scene; nothing in the game logs events through it yet.
#pragma once

#include <string>

#include "kit/analytics/GdprDependAnalyticsService.h"
#include "platform/sdk/IFacebookSdk.h"

namespace sixths {

class FacebookEventLogger : public GdprDependAnalyticsService<FacebookEventLogger, FacebookEventParameters> {
 public:
  static constexpr const char* NAME = "FacebookEventLogger";

  FacebookEventLogger() = default;
  FacebookEventLogger(const FacebookEventLogger& other) = default;

  void LogFacebookEvent(std::string name, FacebookEventParameters parameters) { LogEvent(std::move(name), std::move(parameters)); }

  // Turns the SDK's advertiser-id collection and automatic app events both on when consent is
  // ignored or analytics consent was given, both off otherwise. No flow calls it: the SDK keeps its
  // own settings unless a caller decides otherwise.
  void ApplyConsentToSdkCollection();

 protected:
  void Awake() override;
  void AwakeSingleton() override;
  void OnApplicationPause(bool paused) override;

  void OnInitialization() override;
  [[nodiscard]] bool CheckConditions() override;
  void SendEvent(const std::string& name, FacebookEventParameters& parameters) override;

 private:
  void _ActivateApp();
};

}  // namespace sixths
