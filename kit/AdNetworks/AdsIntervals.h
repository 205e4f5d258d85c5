// The process-wide clock of the ad intervals: when the application started and when the last
// full-screen ad closed (rewarded videos included), and the first launch date kept under
// "FIRST_LAUNCH_DATE". Every reader starts the clock first. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"

namespace sixths {

class AdsIntervals {
 public:
  static constexpr std::string_view FIRST_LAUNCH_DATE_KEY = "FIRST_LAUNCH_DATE";

  static void Initialize();
  static void CheckInit();
  // A full-screen ad closed now.
  static void OnAdsWatch();

  [[nodiscard]] static bool isInitied() { return _isInitied; }
  [[nodiscard]] static DateTime lastTimeShow();
  [[nodiscard]] static double secondsAfterLastAds();
  [[nodiscard]] static double secondsAfterInit();
  [[nodiscard]] static double secondsAfterFirstLaunch();

  // The stored text form of a date-time ("MM/dd/yyyy HH:mm:ss"), and its reading (nothing when unreadable).
  [[nodiscard]] static std::string DateTimeText(const DateTime& time);
  [[nodiscard]] static std::optional<DateTime> ParseDateTimeText(std::string_view text);

 private:
  static void EnsureResetHook();

  static inline bool _isInitied = false;
  static inline DateTime _initTime;
  static inline DateTime _lashShowTime;
};

}  // namespace sixths
