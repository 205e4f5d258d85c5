// Sends the game's events to Firebase analytics: the level-complete report and the score and amount
// reports, all as "level_complete" with a fixed head of parameters (item id 0, "game_id"). An
// analytics service whose readiness is Firebase's (the main-thread event of FirebaseInitializer), so
// events logged earlier are queued and sent one per frame once Firebase is ready. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kit/analytics/GdprDependAnalyticsService.h"
#include "platform/sdk/IFirebaseAnalytics.h"

namespace sixths {

class FirebaseLogger : public GdprDependAnalyticsService<FirebaseLogger, std::vector<AnalyticsParameter>> {
 public:
  using Parameters = std::vector<AnalyticsParameter>;
  // Named text values in the order they are added.
  using Stats = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* LOG_NAME = "FirebaseLogger";
  static constexpr const char* EVENT_LEVEL_COMPLETE = "level_complete";

  // --- Scene settings ----------------------------------------------------------------------------
  // True: events wait for Firebase to be ready; false sends them at once.
  bool isDependencyResolve = true;

  // `time` is written in the device culture's text (its decimal separator).
  void LogLevelComplete(int level, float time, const std::string& gamemode, const std::string& difficulty);
  // isNewRecord is accepted and not sent.
  void SubmitScore(int score, bool isNewRecord);
  void SubmitAmount(int amount, bool isNewRecord);
  void SubmitScoreAmount(int score, int amount, bool isNewRecord);
  // Logs the event `_parameterName` with item id 0, "game_id" and one text parameter per entry.
  void SubmitCustomStats(const Stats& stats, const std::string& _parameterName);

  [[nodiscard]] bool isFirebaseReady() const { return _isFirebaseReady; }

  FirebaseLogger() = default;
  // A copy carries the settings only.
  FirebaseLogger(const FirebaseLogger& other)
      : GdprDependAnalyticsService(other), isDependencyResolve(other.isDependencyResolve) {}

 protected:
  void Awake() override;
  void Start() override;
  void OnInitialization() override {}
  [[nodiscard]] bool CheckConditions() override { return !isDependencyResolve || _isFirebaseReady; }
  void SendEvent(const std::string& name, Parameters& parameters) override;

 private:
  bool _isFirebaseReady = false;
};

}  // namespace sixths
