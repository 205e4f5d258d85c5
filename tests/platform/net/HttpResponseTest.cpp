/*
 * Checks how a Retry-After header becomes a wait in whole seconds, first through the static parser
 * with a table of texts, then through a response that looks up the header itself.
 */
#include "platform/net/HttpResponse.h"

#include <gtest/gtest.h>

namespace sixths {
namespace {

TEST(HttpResponseTest, RetryAfterReadsDeltaSecondsOnly) {
  struct Row {
    const char* value;
    std::optional<std::int64_t> seconds;
  };
  // Blanks around the digits are dropped, so " 7\t" gives 7, while a sign, fraction, date or inner
  // blank gives no value. 2147483647 still passes and one more does not.
  const Row rows[] = {
      {"120", 120},
      {"0", 0},
      {" 7\t", 7},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"12 34", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const auto parsed = HttpResponse::ParseRetryAfter(row.value);
    ASSERT_EQ(parsed.has_value(), row.seconds.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->count(), *row.seconds);
    }
  }
  HttpResponse response;
  EXPECT_FALSE(response.RetryAfter());
  response.headers = {{"retry-after", "30"}};
  EXPECT_EQ(response.RetryAfter(), std::chrono::seconds(30));
}

}  // namespace
}  // namespace sixths
