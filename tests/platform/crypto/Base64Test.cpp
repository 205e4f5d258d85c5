/*
 * Holds a strict Base64 codec to three promises: known pairs convert both ways, text the encoder
 * would not write is refused with a telling message, and binary input survives a round trip.
 */
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sixths {
namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Base64Test, EncodesAndDecodesRfc4648Vectors) {
  struct Row {
    std::string plain;
    std::string encoded;
  };
  // The last two rows reach both symbols beyond letters and digits: fb ff splits into 62, 63 and
  // 60, hence "+/8=".
  const std::vector<Row> rows = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
      {"\xfb\xff", "+/8="},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.encoded);
    EXPECT_EQ(Base64::Encode(row.plain), row.encoded);
    auto decoded = Base64::Decode(row.encoded);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    EXPECT_EQ(AsText(decoded.Value()), row.plain);
  }
}

TEST(Base64Test, RejectsAnythingEncodeWouldNotWrite) {
  struct Row {
    std::string text;
    std::string errorPart;
  };
  // Length is judged first: a trailing newline makes five characters, so that error wins over the
  // bad symbol. In "Zh==" the h is 100001, and its low four bits belong to no byte.
  const std::vector<Row> rows = {
      {"Zg=", "multiple of 4"},     {"Zm9vY", "multiple of 4"},   {"Zm9v\n", "multiple of 4"},
      {"Zm 9", "position 2"},       {"Zm9v\r\nYg==", "multiple of 4"}, {"Zm9-", "position 3"},
      {"Zm_v", "position 2"},       {"Z===", "position 1"},       {"====", "position 0"},
      {"Zg=a", "position 2"},       {"Zh==", "non-zero bits"},    {"Zm9=", "non-zero bits"},
      {"Zm9v\xc3\xa9==", "position 4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto decoded = Base64::Decode(row.text);
    ASSERT_FALSE(decoded.Ok());
    EXPECT_NE(decoded.ErrorMessage().find(row.errorPart), std::string::npos) << decoded.ErrorMessage();
  }
}

TEST(Base64Test, EveryByteValueAndLengthRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    // 7 shares no factor with 256, so 256 appends visit each byte value once.
    bytes += static_cast<char>(i * 7 % 256);
    auto decoded = Base64::Decode(Base64::Encode(bytes));
    ASSERT_TRUE(decoded.Ok()) << i;
    ASSERT_EQ(AsText(decoded.Value()), bytes) << i;
  }
}

}  // namespace
}  // namespace sixths
