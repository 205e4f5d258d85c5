// A point in time as the original platform counts it: ticks of 100 ns since midnight, 1 January of
// year 1, with a kind saying whether the clock value is UTC, local or unspecified. Stored preferences
// keep the tick count (PlayerPrefsManager); time-of-day rules such as daily caps compare values.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

namespace sixths {

enum class DateTimeKind { Unspecified, Utc, Local };

class DateTime {
 public:
  static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  static constexpr std::int64_t TICKS_PER_DAY = TICKS_PER_SECOND * 86'400;
  // 9999-12-31 23:59:59.9999999, the last representable instant.
  static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;
  // 1970-01-01 00:00:00.
  static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

  // Midnight, 1 January of year 1, unspecified kind.
  constexpr DateTime() = default;
  // ticks must lie in [0, MAX_TICKS]; use FromTicks for ticks from outside.
  explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // nullopt when ticks are out of range.
  [[nodiscard]] static std::optional<DateTime> FromTicks(std::int64_t ticks,
                                                         DateTimeKind kind = DateTimeKind::Unspecified);

  // The current UTC time from the system clock, or from the source set for tests.
  [[nodiscard]] static DateTime UtcNow();
  // Replaces the clock behind UtcNow (tests); an empty function restores the system clock.
  static void SetUtcNowSource(std::function<DateTime()> source);

  [[nodiscard]] constexpr std::int64_t Ticks() const { return ticks_; }
  [[nodiscard]] constexpr DateTimeKind Kind() const { return kind_; }
  // Kept within the representable range.
  [[nodiscard]] DateTime AddTicks(std::int64_t ticks) const;
  [[nodiscard]] DateTime AddSeconds(double seconds) const;
  // The calendar of the clock value (proleptic Gregorian), whatever the kind: the year, and the day
  // of that year from 1 (1 January) to 366.
  [[nodiscard]] int Year() const;
  [[nodiscard]] int DayOfYear() const;

  // Comparisons look at the clock value only, whatever the kinds, as the original platform does.
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
  friend constexpr std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
    return a.ticks_ <=> b.ticks_;
  }

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace sixths
