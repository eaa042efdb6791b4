// The number text rule, by kind of text.
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace morvane {
namespace {

struct TAccepted {
  const char* Text;
  char Separator;
  double Value;
};

const TAccepted kAccepted[] = {
    // Plain numbers and the initial texts.
    {"9.0", '.', 9.0},
    {"0.28", '.', 0.28},
    {"2000.0", '.', 2000.0},
    {"100", '.', 100.0},
    {"+7", '.', 7.0},
    {"-3.25", '.', -3.25},
    // Blanks around the number.
    {"  9.0  ", '.', 9.0},
    {" -1 ", '.', -1.0},
    // Separator without digits on one side, or alone.
    {".", '.', 0.0},
    {"5.", '.', 5.0},
    {".5", '.', 0.5},
    {"-.5", '.', -0.5},
    // Exponents, with and without digits.
    {"1.5E1", '.', 15.0},
    {"1.5e+1", '.', 15.0},
    {"25e-1", '.', 2.5},
    {"1E", '.', 1.0},
    {"1e+", '.', 1.0},
    {"2e-", '.', 2.0},
    {".e5", '.', 0.0},
    // Underflow reads as zero; huge digit strings are exact.
    {"1e-400", '.', 0.0},
    {"1e-999", '.', 0.0},
    {"4.9406564584124654e-324", '.', 4.9406564584124654e-324},
    {"2.2250738585072014e-308", '.', 2.2250738585072014e-308},
    {"1.7976931348623157e308", '.', 1.7976931348623157e308},
    {"0.1000000000000000055511151231257827021181583404541015625", '.', 0.1},
    {"000000000000000000000000000000000000012.5", '.', 12.5},
    // Two roundings: to a 64-bit significand, then to the double. The tail
    // is lost in the first, which leaves a tie for the second.
    {"9007199254740993.0000000001", '.', 9007199254740992.0},
    {"9007199254740994.9999999999", '.', 9007199254740996.0},
    // The separator is the user's: a comma.
    {"9,0", ',', 9.0},
    {"-0,096", ',', -0.096},
};

TEST(NumberText, AcceptsTextsThatKeepTheRule) {
  for (const TAccepted& c : kAccepted) {
    SCOPED_TRACE(std::string("text \"") + c.Text + "\" separator '" + c.Separator + "'");
    const auto value = ParseNumberText(c.Text, c.Separator);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.Value);
  }
}

TEST(NumberText, NegativeZeroKeepsItsSign) {
  const auto value = ParseNumberText("-0.0", '.');
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 0.0);
  EXPECT_TRUE(std::signbit(*value));
}

struct TRejected {
  const char* Text;
  char Separator;
  const char* Why;
};

const TRejected kRejected[] = {
    {"", '.', "empty"},
    {"   ", '.', "blanks alone"},
    {"-", '.', "a lone sign"},
    {"+ 1", '.', "blank after the sign"},
    {"9,0", '.', "comma with a dot separator"},
    {"1,000", '.', "thousands separator"},
    {"9.0", ',', "dot with a comma separator"},
    {"1 000", '.', "blank inside the number"},
    {"9.0cm", '.', "a unit"},
    {"9.0.1", '.', "second separator"},
    {"\t9", '.', "a leading tab"},
    {"9\t", '.', "a trailing tab"},
    {"e5", '.', "exponent without a mantissa"},
    {"1e5.0", '.', "fraction in the exponent"},
    {"1e++5", '.', "two exponent signs"},
    {"--1", '.', "two signs"},
    {"0x10", '.', "hexadecimal"},
    {"inf", '.', "infinity"},
    {"nan", '.', "not a number"},
    {"1e400", '.', "beyond the double range"},
    {"1e499", '.', "beyond the double range at the cap"},
    {"1.8e308", '.', "just beyond the double range"},
    {"1.7976931348623158079e308", '.', "below the largest double's tie, rounded onto it at extended precision"},
    {"1e5000", '.', "exponent digit after the cap"},
    {"1e-5000", '.', "negative exponent digit after the cap"},
    {"1e0500", '.', "reaches 500 and stops: beyond the range"},
    {"\xef\xbc\x99", '.', "a full-width digit"},
};

TEST(NumberText, RejectsTextsThatBreakTheRule) {
  for (const TRejected& c : kRejected) {
    SCOPED_TRACE(std::string(c.Why) + ": \"" + c.Text + "\"");
    EXPECT_FALSE(ParseNumberText(c.Text, c.Separator).has_value());
  }
}

TEST(NumberText, ExponentDigitsStopAtTheCap) {
  // 499 is below the cap, so one more digit is still taken (and overflows);
  // 500 has reached it, so a further digit breaks the rule even when it is 0.
  const auto below = ParseNumberText("1e-4990", '.');
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(*below, 0.0);
  EXPECT_TRUE(ParseNumberText("1e-500", '.').has_value());
  EXPECT_FALSE(ParseNumberText("1e-5000", '.').has_value());
  EXPECT_FALSE(ParseNumberText("1e-50000", '.').has_value());
}

// Around the midpoint between 1 and the next double, 1 + 2^-53, the value is
// first rounded to a 64-bit significand (unit 2^-63), then to the double.
TEST(NumberText, RoundsTwiceThroughExtendedPrecision) {
  const double next = std::nextafter(1.0, 2.0);
  const struct {
    const char* What;
    const char* Text;
    double Value;
  } cases[] = {
      {"the midpoint: to even", "1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"a hair above: lost at 64 bits, then to even", "1.00000000000000011102230246251565404236316680908203126", 1.0},
      {"2^-64 above: an extended tie, to the even midpoint",
       "1.0000000000000001110765125711399292640635394491255283355712890625", 1.0},
      {"1e-19 above, more than 2^-64: up", "1.00000000000000011112230246251565404236316680908203125", next},
      {"a hair below: onto the midpoint at 64 bits, then to even",
       "1.00000000000000011102230246251565404236316680908203124", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const auto value = ParseNumberText(c.Text, '.');
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.Value);
  }
}

}  // namespace
}  // namespace morvane
