#include "platform/engine/DateTime.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <mutex>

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
  const std::int64_t room = ticks >= 0 ? MAX_TICKS - ticks_ : -ticks_;
  return DateTime(ticks >= 0 ? ticks_ + std::min(ticks, room) : ticks_ + std::max(ticks, room), kind_);
}

DateTime DateTime::AddSeconds(double seconds) const {
  if (std::isnan(seconds)) return *this;
  const double ticks = std::round(seconds * static_cast<double>(TICKS_PER_SECOND));
  const double limit = static_cast<double>(MAX_TICKS);
  return AddTicks(static_cast<std::int64_t>(std::clamp(ticks, -limit, limit)));
}

}  // namespace sixths
