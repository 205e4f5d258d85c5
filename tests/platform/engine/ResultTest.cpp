#include "platform/engine/Result.h"

#include <gtest/gtest.h>

#include <string>

namespace sixths {
namespace {

// A failing party's number (an SDK's error code) reaches the caller through either kind of Result;
// text-only failures and successes carry none.
TEST(ResultTest, ErrorCodesTravelWithTheFailure) {
  const Result<int> coded = Error{"no fill", 204};
  const Result<void> offline = Error{"offline", -1009};
  const Result<std::string> textOnly = Error{"bad file"};
  const Result<int> ok = 7;
  const Result<void> done;

  ASSERT_FALSE(coded.Ok());
  EXPECT_EQ(coded.ErrorCode(), 204);
  EXPECT_EQ(coded.ErrorMessage(), "no fill");
  EXPECT_EQ(offline.ErrorCode(), -1009);
  EXPECT_EQ(offline.ErrorMessage(), "offline");
  EXPECT_FALSE(textOnly.ErrorCode().has_value());
  EXPECT_FALSE(ok.ErrorCode().has_value());
  EXPECT_FALSE(done.ErrorCode().has_value());
  EXPECT_EQ(ok.Value(), 7);
}

}  // namespace
}  // namespace sixths
