#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/DateTime.h"

namespace sixths {
namespace {

TEST(DateTimeTest, UtcNowCountsFromYearOne) {
  const auto unixSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const DateTime now = DateTime::UtcNow();
  EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
  EXPECT_NEAR(static_cast<double>((now.Ticks() - DateTime::UNIX_EPOCH_TICKS) / DateTime::TICKS_PER_SECOND),
              static_cast<double>(unixSeconds), 5.0);
}

TEST(DateTimeTest, RangeAndArithmetic) {
  EXPECT_EQ(DateTime::FromTicks(-1), std::nullopt);
  EXPECT_EQ(DateTime::FromTicks(DateTime::MAX_TICKS + 1), std::nullopt);
  EXPECT_EQ(DateTime::FromTicks(DateTime::MAX_TICKS)->Ticks(), DateTime::MAX_TICKS);
  EXPECT_EQ(DateTime(10).AddSeconds(1.5).Ticks(), 10 + 15'000'000);
  EXPECT_EQ(DateTime(10).AddTicks(-20).Ticks(), 0);
  EXPECT_EQ(DateTime(DateTime::MAX_TICKS - 1).AddSeconds(1e30).Ticks(), DateTime::MAX_TICKS);
  // Equal clock values compare equal whatever their kinds.
  EXPECT_EQ(DateTime(5, DateTimeKind::Utc), DateTime(5, DateTimeKind::Unspecified));
  EXPECT_LT(DateTime(4), DateTime(5, DateTimeKind::Local));
}

}  // namespace
}  // namespace sixths
