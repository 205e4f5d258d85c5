// Decides when to ask the player for a store review, and asks at most once per installation. The
// game counts good moments (a landing that cleared slots) with ShowReviewCheck; the review flow
// starts when the player has not been asked before, falls inside the remote percentage of players,
// enough events were counted and enough time passed since this run started. Thresholds are remote
// values whose defaults the controller registers itself. A singleton placed in the game scene.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/SingletonMono.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace sixths {

class RateUsPopupController : public SingletonMono<RateUsPopupController> {
 public:
  static constexpr const char* LOG_PREFIX = "### [RateUsPopup]: ";
  // Stored preferences, plain keys.
  static constexpr const char* RATE_US_PERCENT_KEY = "RATE_US_PERCENT";
  static constexpr const char* EVENTS_COUNTER_KEY = "RateUsEventsCounter";
  static constexpr const char* ALREADY_RATED_KEY = "rateReview_alreadyRated";
  // Remote keys.
  static constexpr const char* SHOW_PERCENTAGE_KEY = "rate_review_show_percentage";
  static constexpr const char* MATCHES_REQUIRED_KEY = "rate_review_matches_required";
  static constexpr const char* DELAY_KEY = "rate_review_delay";
  static constexpr const char* SHOW_PERCENTAGE_DEFAULT = "100";
  // The player's percentile is rolled from 1 up to this bound, exclusive.
  static constexpr int PERCENT_ROLL_MIN = 1;
  static constexpr int PERCENT_ROLL_END = 100;
  // Real seconds from start to the start trigger's check.
  static constexpr float START_TRIGGER_DELAY = 2.f;
  // A delay at most this long shows at once.
  static constexpr float NO_DELAY = 0.0001f;

  // Scene fields; set before the component starts.
  int _showAfterEventCounted = 0;
  int _secondsToNextShowing = 90;
  bool _isSaveEventCountingBetweenSessions = false;
  bool _isTriggerOnStart = false;
  bool _isDebug = true;
  bool _isLog = true;

  // Raised just before the review flow starts.
  Event<> onDialogShow;

  // Counts an event when isAddEvent, then asks for a review if every gate passes: at once, or after
  // `delay` seconds of game time (the gates are not looked at again then).
  void ShowReviewCheck(bool isAddEvent, float delay);
  // Asks now, without gates, and marks the player as asked for good.
  void ShowReviewNow();
  void AddEventCounter();
  [[nodiscard]] int EventsCounter();
  void SetEventsCounter(int value);

  // When asking becomes allowed in this run (UTC).
  [[nodiscard]] const DateTime& nextTimeShow() const { return nextTimeShow_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static void EnsureResetHook();
  // Whether a line of this controller goes anywhere: callers skip building it otherwise.
  [[nodiscard]] bool Logs() const;
  void Log(std::string_view text) const;
  void OnFbaseUpdated();
  [[nodiscard]] int RemoteInt(const char* key) const;
  [[nodiscard]] int PlayerPercent() const;
  [[nodiscard]] bool IsExperimentPassed() const;
  [[nodiscard]] bool IsTimePassed() const;
  [[nodiscard]] bool IsReady();
  void ResetNextTimeShow();
  Routine StartTrigger();
  Routine ShowDelayed(float delay);

  int _eventsCounter = 0;
  DateTime _timeStart;
  DateTime nextTimeShow_;
  std::uint64_t updatedSubscription_ = 0;
  bool subscribed_ = false;

  // The start trigger runs once per process, even when the controller is made again.
  static inline bool _isTriggeredOnStart = false;
};

}  // namespace sixths
