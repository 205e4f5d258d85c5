/*
 * Feeds byte strings to TextEncoding and checks the UTF-8 that comes out, with ill-formed input
 * replaced by U+FFFD.
 */
#include "kit/core/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sixths {
namespace {

TEST(TextEncodingTest, DecodesByTheByteOrderMarkElseAsUtf8) {
  struct Row {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  const std::string euroDice = "\xe2\x82\xac\xf0\x9f\x8e\xb2";  // U+20AC U+1F3B2
  // Inputs with zero bytes need an explicit length, or the string would end at the first one.
  // Literals are split after some hex escapes because a following letter such as "a" would be read
  // as another hex digit. In UTF-16, U+1F3B2 is the pair D83C DFB2.
  const std::vector<Row> rows = {
      {"plain UTF-8", "a" + euroDice, "a" + euroDice},
      {"UTF-8 mark dropped", "\xef\xbb\xbf" "a", "a"},
      {"UTF-16 LE", std::string("\xff\xfe" "a\0\xac\x20\x3c\xd8\xb2\xdf", 10), "a" + euroDice},
      {"UTF-16 BE", std::string("\xfe\xff\0a\x20\xac\xd8\x3c\xdf\xb2", 10), "a" + euroDice},
      {"UTF-32 LE", std::string("\xff\xfe\0\0" "a\0\0\0\xb2\xf3\x01\0", 12), "a\xf0\x9f\x8e\xb2"},
      {"UTF-32 BE", std::string("\0\0\xfe\xff\0\0\0a\0\x01\xf3\xb2", 12), "a\xf0\x9f\x8e\xb2"},
      {"ill-formed UTF-8", "a\xff" "b\xc3", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
      {"overlong UTF-8", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"lone UTF-16 surrogate", std::string("\xff\xfe\x3c\xd8" "a\0", 6), "\xef\xbf\xbd" "a"},
      {"odd UTF-16 byte", std::string("\xff\xfe" "a\0b", 5), "a\xef\xbf\xbd"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(row.bytes.data());
    EXPECT_EQ(TextEncoding::DecodeWithByteOrderMark({data, row.bytes.size()}), row.expected);
  }
}

}  // namespace
}  // namespace sixths
