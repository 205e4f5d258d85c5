/*
 * Checks conversion between numbers and text in both directions. ToText must give the shortest
 * digits that read back to the same value, with its own rules for switching to an exponent, and
 * the TryParse functions must accept a whole string or return nullopt. The culture test alone
 * changes shared state, the decimal separator, and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/engine/NumberText.h"

namespace sixths {
namespace {

// The switch to an exponent depends on digits as well as size: 1e7 has one significant digit and
// becomes 1E+07, while the larger 16777216 needs all eight and stays plain. On the small side
// 0.0001 is plain and 0.00001 becomes 1E-05. Exponents carry a sign and at least two digits.
TEST(NumberTextTest, FloatText) {
  struct Row {
    // Must stay a float so that the float overload is chosen; widened to double, 0.1f would need
    // the text 0.10000000149011612.
    float value;
    const char* text;
  };
  const Row rows[] = {
      {1.0f, "1"},
      {0.5f, "0.5"},
      {-2.25f, "-2.25"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {100.0f, "100"},
      {1234567.0f, "1234567"},
      {16777216.0f, "16777216"},
      {1e7f, "1E+07"},
      {1.5e10f, "1.5E+10"},
      {0.0001f, "0.0001"},
      {1e-05f, "1E-05"},
      {-1.25e-7f, "-1.25E-07"},
      {3.4028235e38f, "3.4028235E+38"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NumberText::ToText(row.value), row.text);
  }
}

// Doubles stay plain for longer than floats: 1e14 is written out in full and 1e15 turns into
// 1E+15. The sum 0.1 + 0.2 needs 17 digits to differ from 0.3.
TEST(NumberTextTest, DoubleText) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {1.0, "1"},
      {0.5, "0.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e7, "10000000"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {123456789012345680000.0, "1.2345678901234568E+20"},
      {0.00012, "0.00012"},
      {1e-05, "1E-05"},
      {1e-300, "1E-300"},
      {-0.0, "-0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NumberText::ToText(row.value), row.text);
  }
}

TEST(NumberTextTest, IntegerAndBoolText) {
  EXPECT_EQ(NumberText::ToText(true), "True");
  EXPECT_EQ(NumberText::ToText(false), "False");
  EXPECT_EQ(NumberText::ToText(-42), "-42");
  // This value has no exact double, so a conversion that went through floating point would print a
  // different number.
  EXPECT_EQ(NumberText::ToText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

TEST(NumberTextTest, FloatingTextReadsBackExactly) {
  // Includes the smallest subnormal and the largest finite double. NaN is left out because it
  // never compares equal to itself.
  const double doubles[] = {0.1, 1.0 / 3.0, 1e-05, 6.02214076e23, -1234.5678, 5e-324, 1.7976931348623157e308};
  for (double value : doubles) {
    SCOPED_TRACE(fmt::format("{}", value));
    // An optional is compared with a plain value, so a failed parse counts as a mismatch too.
    EXPECT_EQ(NumberText::TryParseDouble(NumberText::ToText(value)), value);
  }
  const float floats[] = {0.1f, 1.0f / 3.0f, 1e-05f, 16777216.0f, 1e7f, -3.4028235e38f, 1e-45f};
  for (float value : floats) {
    SCOPED_TRACE(fmt::format("{}", value));
    EXPECT_EQ(NumberText::TryParseFloat(NumberText::ToText(value)), value);
  }
}

TEST(NumberTextTest, ParseDouble) {
  struct Row {
    const char* text;
    // An empty optional marks text that must be refused: spaces, group separators, hex, suffixes,
    // incomplete exponents, and 1e400, which overflows instead of becoming infinity.
    std::optional<double> expected;
  };
  const Row rows[] = {
      {"1", 1.0},      {"-2.5", -2.5},   {"+2.5", 2.5},     {".5", 0.5},      {"5.", 5.0},
      {"1E-05", 1e-05}, {"1e+15", 1e15}, {"2.5E3", 2500.0}, {"-0", -0.0},     {"007", 7.0},
      {"", std::nullopt},      {" 1", std::nullopt},    {"1 ", std::nullopt},   {"1,5", std::nullopt},
      {"1,000", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt},    {"-", std::nullopt},
      {"+-1", std::nullopt},   {"1e", std::nullopt},    {"1e+", std::nullopt},  {"e5", std::nullopt},
      {"0x10", std::nullopt},  {"inf", std::nullopt},   {"nan", std::nullopt},  {"1e400", std::nullopt},
      {"abc", std::nullopt},   {"1.5f", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("'{}'", row.text));
    const auto parsed = NumberText::TryParseDouble(row.text);
    // An assertion that ends the test, because the lines below dereference both optionals after
    // testing only one.
    ASSERT_EQ(parsed.has_value(), row.expected.has_value());
    if (parsed) {
      EXPECT_EQ(*parsed, *row.expected);
      // Since -0.0 == 0.0, the comparison above cannot notice a lost minus sign.
      EXPECT_EQ(std::signbit(*parsed), std::signbit(*row.expected));
    }
  }
  // The special values are accepted in the spelling that ToText writes, while "nan" and "inf" in
  // the table are refused.
  EXPECT_TRUE(std::isnan(*NumberText::TryParseDouble("NaN")));
  EXPECT_EQ(NumberText::TryParseDouble("Infinity"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumberText::TryParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
  // Fits a double but lies above the largest float, about 3.4028235E+38, so the range is checked
  // for the target type.
  EXPECT_EQ(NumberText::TryParseFloat("3.5e38"), std::nullopt);
  EXPECT_EQ(NumberText::TryParseFloat("0.1"), 0.1f);
}

TEST(NumberTextTest, ParseIntegersAndBools) {
  struct Row {
    const char* text;
    std::optional<int> expected;
  };
  // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int
  // literal.
  const Row rows[] = {
      {"0", 0},           {"5", 5},
      {"-17", -17},       {"+17", 17},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt}, {"", std::nullopt},
      {"1.0", std::nullopt},        {" 1", std::nullopt},
      {"1e3", std::nullopt},        {"+-1", std::nullopt},
      {"+", std::nullopt},          {"12a", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("'{}'", row.text));
    EXPECT_EQ(NumberText::TryParseInt(row.text), row.expected);
  }
  EXPECT_EQ(NumberText::TryParseInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // One above the maximum is refused, not wrapped or clamped.
  EXPECT_EQ(NumberText::TryParseInt64("9223372036854775808"), std::nullopt);

  // Case is ignored, but the whole text must be the word: numbers, synonyms and surrounding spaces
  // are refused.
  EXPECT_EQ(NumberText::TryParseBool("True"), true);
  EXPECT_EQ(NumberText::TryParseBool("false"), false);
  EXPECT_EQ(NumberText::TryParseBool("TRUE"), true);
  EXPECT_EQ(NumberText::TryParseBool("1"), std::nullopt);
  EXPECT_EQ(NumberText::TryParseBool("yes"), std::nullopt);
  EXPECT_EQ(NumberText::TryParseBool(" True"), std::nullopt);
}

TEST(NumberTextTest, CultureTextUsesTheCurrentDecimalSeparator) {
  // The machine's locales here are C only: the locale's own separator is the dot.
  EXPECT_EQ(NumberText::CurrentDecimalSeparator(), ".");
  EXPECT_EQ(NumberText::ToCurrentCultureText(41.5f), "41.5");
  // Changes a setting shared by the process, so it has to be undone before the test ends.
  NumberText::SetCurrentDecimalSeparator(",");
  EXPECT_EQ(NumberText::ToCurrentCultureText(41.5f), "41,5");
  EXPECT_EQ(NumberText::ToCurrentCultureText(3.f), "3");
  // Only the decimal point is replaced; the exponent keeps its usual form.
  EXPECT_EQ(NumberText::ToCurrentCultureText(1.5e-05f), "1,5E-05");
  // Passing nullopt drops the override and returns to the locale's separator. The EXPECT checks
  // above do not end the test on failure, so a mismatch cannot leave the comma set for later
  // tests.
  NumberText::SetCurrentDecimalSeparator(std::nullopt);
  EXPECT_EQ(NumberText::ToCurrentCultureText(0.25f), "0.25");
}

}  // namespace
}  // namespace sixths
