/*
 * Measures, in UTC, the seconds since the last ad, since the start of the session and since the
 * first launch, which is kept in PlayerPrefs as text. The static times are filled in on demand:
 * each reading, and OnAdsWatch, goes through CheckInit first, so callers need no particular order.
 * An engine reset clears them and the next use fills them again.
 */
#include "kit/AdNetworks/AdsIntervals.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace sixths {

namespace {
double SecondsBetween(const DateTime& from, const DateTime& to) {
  return static_cast<double>(to.Ticks() - from.Ticks()) / static_cast<double>(DateTime::TICKS_PER_SECOND);
}
}  // namespace

void AdsIntervals::EnsureResetHook() {
  // The static local runs its lambda once, so repeated calls to Initialize register a single hook.
  static const bool hooked = [] {
    Engine::AddResetHook([] {
      _isInitied = false;
      _initTime = DateTime();
      _lashShowTime = DateTime();
    });
    return true;
  }();
  (void)hooked;
}

void AdsIntervals::Initialize() {
  EnsureResetHook();
  // Back-dates the start by the engine's running time, so a late first use loses nothing: called
  // 12 seconds in, it sets the start to 12 seconds ago.
  _initTime = DateTime::UtcNow().AddSeconds(-Time::timeAsDouble());
  // Until an ad is watched, the time since the last ad counts from the session start.
  _lashShowTime = _initTime;
  _isInitied = true;
}

void AdsIntervals::CheckInit() {
  if (!_isInitied) Initialize();
}

void AdsIntervals::OnAdsWatch() {
  CheckInit();
  _lashShowTime = DateTime::UtcNow();
}

DateTime AdsIntervals::lastTimeShow() {
  CheckInit();
  return _lashShowTime;
}

double AdsIntervals::secondsAfterLastAds() {
  CheckInit();
  return SecondsBetween(_lashShowTime, DateTime::UtcNow());
}

double AdsIntervals::secondsAfterInit() {
  CheckInit();
  return SecondsBetween(_initTime, DateTime::UtcNow());
}

double AdsIntervals::secondsAfterFirstLaunch() {
  CheckInit();
  DateTime first;
  const std::string key(FIRST_LAUNCH_DATE_KEY);
  if (PlayerPrefs::HasKey(key)) {
    // Text that does not parse gives a default DateTime, and the stored value is left as it is.
    first = ParseDateTimeText(PlayerPrefs::GetString(key)).value_or(DateTime());
  } else {
    // With no stored date, this session's start becomes the first launch, and later sessions
    // measure from it.
    first = _initTime;
    PlayerPrefs::SetString(key, DateTimeText(_initTime));
  }
  return SecondsBetween(first, DateTime::UtcNow());
}

std::string AdsIntervals::DateTimeText(const DateTime& time) {
  using namespace std::chrono;
  // Integer division drops the fraction of a second. A time 90061 seconds after the Unix epoch is
  // one day plus 3661 seconds and gives "01/02/1970 01:01:01", month first.
  const sys_seconds point(seconds((time.Ticks() - DateTime::UNIX_EPOCH_TICKS) / DateTime::TICKS_PER_SECOND));
  const auto day = floor<days>(point);
  const year_month_day date(day);
  const hh_mm_ss clock(point - day);
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<DateTime> AdsIntervals::ParseDateTimeText(std::string_view text) {
  using namespace std::chrono;
  unsigned month = 0, dayOfMonth = 0;
  int year = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  const std::string copy(text);
  // The final %c detects trailing text: exactly six conversions means a full date with nothing
  // after it, while an extra character makes seven and is refused.
  if (std::sscanf(copy.c_str(), "%2u/%2u/%4d %2d:%2d:%2d%c", &month, &dayOfMonth, &year, &hour, &minute, &second,
                  &tail) != 6) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(dayOfMonth)};
  // The scan accepts signs and impossible dates, so "-1" as an hour or 02/30 as a day is turned
  // away here.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  const auto point = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  const std::int64_t ticks =
      DateTime::UNIX_EPOCH_TICKS + point.time_since_epoch().count() * DateTime::TICKS_PER_SECOND;
  return DateTime::FromTicks(ticks, DateTimeKind::Utc);
}

}  // namespace sixths
