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

// Every 1 January and 31 December from 1899 to 2101 and the days around the end of February, the
// calendar worked out by the standard library; then the ends of the range.
TEST(DateTimeTest, YearAndDayOfYearFollowTheGregorianCalendar) {
  using namespace std::chrono;
  const auto at = [](year_month_day date, int hour) {
    const auto days = sys_days(date).time_since_epoch().count();
    return DateTime(DateTime::UNIX_EPOCH_TICKS + days * DateTime::TICKS_PER_DAY +
                    hour * 3600LL * DateTime::TICKS_PER_SECOND);
  };
  for (int y = 1899; y <= 2101; ++y) {
    const year yy{y};
    const int length = yy.is_leap() ? 366 : 365;
    const struct {
      year_month_day date;
      int dayOfYear;
    } cases[] = {{yy / January / 1, 1},
                 {yy / February / 28, 59},
                 {yy / March / 1, length == 366 ? 61 : 60},
                 {yy / December / 31, length}};
    for (const auto& c : cases) {
      for (const int hour : {0, 23}) {
        const DateTime dt = at(c.date, hour);
        EXPECT_EQ(dt.Year(), y) << y;
        EXPECT_EQ(dt.DayOfYear(), c.dayOfYear) << y << "-" << static_cast<unsigned>(c.date.month()) << " " << hour;
      }
    }
  }
  EXPECT_EQ(DateTime(0).Year(), 1);
  EXPECT_EQ(DateTime(0).DayOfYear(), 1);
  EXPECT_EQ(DateTime(DateTime::MAX_TICKS).Year(), 9999);
  EXPECT_EQ(DateTime(DateTime::MAX_TICKS).DayOfYear(), 365);
  EXPECT_EQ(DateTime(DateTime::TICKS_PER_DAY * 1461).DayOfYear(), 1) << "year 5 starts after 1461 days";
}

}  // namespace
}  // namespace sixths
