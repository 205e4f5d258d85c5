/*
 * Creates, shifts and reads points in time held as a tick count and a kind. The constructor clamps
 * out-of-range ticks, FromTicks refuses them, and the Add methods stop at either end of the range.
 * UtcNow prefers a replaceable source, shared under a mutex, over the system clock.
 */
#include "platform/engine/DateTime.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

namespace sixths {

namespace {

struct NowSource {
  std::mutex mutex;
  std::function<DateTime()> source;
};

NowSource& Now() {
  static NowSource now;
  return now;
}

// Whole days since 1 January of year 1 as (year, day of year from 1).
std::pair<int, int> YearAndDay(std::int64_t days) {
  // 400 Gregorian years are 146097 days; within them, 100 years 36524 days, 4 years 1461 days.
  const std::int64_t n400 = days / 146'097;
  std::int64_t rest = days % 146'097;
  // Capped at 3 because the last day of a 400-year cycle would divide to 4. For days = 146096, the
  // caps here and on n1 give year 300 + 96 + 3 + 1 = 400, day 366.
  const std::int64_t n100 = std::min<std::int64_t>(rest / 36'524, 3);
  rest -= n100 * 36'524;
  const std::int64_t n4 = rest / 1'461;
  rest -= n4 * 1'461;
  const std::int64_t n1 = std::min<std::int64_t>(rest / 365, 3);
  rest -= n1 * 365;
  const auto year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  return {year, static_cast<int>(rest) + 1};
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(std::clamp<std::int64_t>(ticks, 0, MAX_TICKS)), kind_(kind) {
  assert(ticks >= 0 && ticks <= MAX_TICKS && "DateTime ticks out of range; use FromTicks for outside values");
}

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind) {
  if (ticks < 0 || ticks > MAX_TICKS) return std::nullopt;
  return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
  std::function<DateTime()> source;
  {
    // Copied under the lock but called after its release, so a source may itself call
    // SetUtcNowSource without deadlocking.
    auto& now = Now();
    std::lock_guard lock(now.mutex);
    source = now.source;
  }
  if (source) return source();
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // 100 ns ticks, the platform's unit.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>;
  return DateTime(UNIX_EPOCH_TICKS + std::chrono::duration_cast<Ticks>(sinceEpoch).count(), DateTimeKind::Utc);
}

void DateTime::SetUtcNowSource(std::function<DateTime()> source) {
  auto& now = Now();
  std::lock_guard lock(now.mutex);
  now.source = std::move(source);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
  // Limiting the step to the room left avoids a sum that could overflow.
  const std::int64_t room = ticks >= 0 ? MAX_TICKS - ticks_ : -ticks_;
  return DateTime(ticks >= 0 ? ticks_ + std::min(ticks, room) : ticks_ + std::max(ticks, room), kind_);
}

int DateTime::Year() const { return YearAndDay(ticks_ / TICKS_PER_DAY).first; }

int DateTime::DayOfYear() const { return YearAndDay(ticks_ / TICKS_PER_DAY).second; }

DateTime DateTime::AddSeconds(double seconds) const {
  // NaN would pass through the clamp, and casting it to an integer is undefined.
  if (std::isnan(seconds)) return *this;
  const double ticks = std::round(seconds * static_cast<double>(TICKS_PER_SECOND));
  // As a double this rounds up to MAX_TICKS + 1, which still fits the integer; AddTicks cuts the
  // excess.
  const double limit = static_cast<double>(MAX_TICKS);
  return AddTicks(static_cast<std::int64_t>(std::clamp(ticks, -limit, limit)));
}

}  // namespace sixths
