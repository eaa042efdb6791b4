// The exact reference conversions checked against values worked out by hand
// and against each other, before anything is compared with them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "tests/exact/BigUInt.h"
#include "tests/exact/ExactDecimal.h"
#include "tests/exact/ExactNumberText.h"

namespace morvane::exact {
namespace {

TEST(BigUInt, ArithmeticAgainstKnownValues) {
  // An exponent of 30 uses both loops of MulPow10, and 27 below uses both loops of MulPow5 (two
  // steps of 13 and one of 1).
  EXPECT_EQ(BigUInt(1).MulPow10(30).ToDecimal(), "1000000000000000000000000000000");
  EXPECT_EQ(BigUInt(1).ShiftLeft(100).ToDecimal(), "1267650600228229401496703205376");
  EXPECT_EQ(BigUInt(1).MulPow5(27).ToDecimal(), "7450580596923828125");
  BigUInt n = BigUInt(1).ShiftLeft(100);
  // Dividing by 1000 splits off the last three digits of 2^100, and the rest stay in n as the
  // quotient.
  EXPECT_EQ(n.DivSmall(1000U), 376U);
  EXPECT_EQ(n.ToDecimal(), "1267650600228229401496703205");
}

TEST(BigUInt, QuotientAndRemainder) {
  BigUInt num = BigUInt(1).MulPow10(25).AddSmall(17);  // 10^25 + 17
  const BigUInt den = BigUInt(1).MulPow10(7);          // 10^7
  EXPECT_EQ(DivideSmallQuotient(num, den), 1000000000000000000ULL);
  EXPECT_EQ(num.ToDecimal(), "17");
  BigUInt a = BigUInt(1).ShiftLeft(70);
  // The two low limbs of 2^70 are zero, so the borrow has to travel through both of them.
  a.Subtract(BigUInt(1));
  EXPECT_EQ(a.ToDecimal(), "1180591620717411303423");
  EXPECT_TRUE(a.AnyBitBelow(1));
  // The single set bit sits just outside the range here, and just inside it on the next line.
  EXPECT_FALSE(BigUInt(1).ShiftLeft(64).AnyBitBelow(64));
  EXPECT_TRUE(BigUInt(1).ShiftLeft(63).AnyBitBelow(64));
}

// The exponent follows the stored value, not the literal: 1e23 is stored slightly below 10^23, so
// it has 23 digits and exponent 23 instead of 24.
TEST(ExactDigits, KnownExpansions) {
  struct {
    double Value;
    const char* Digits;
    int Exponent;
  } const cases[] = {
      {2.675, "267499999999999982236431605997495353221893310546875", 1},
      {0.1, "1000000000000000055511151231257827021181583404541015625", 0},
      {0.125, "125", 0},
      {1e23, "99999999999999991611392", 23},
      {9007199254740993.0, "9007199254740992", 16},  // 2^53 + 1 is not a double
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Digits);
    const TExactDigits d = ExactDigits(c.Value);
    EXPECT_EQ(d.Digits, c.Digits);
    EXPECT_EQ(d.Exponent, c.Exponent);
  }
  // This is 2^-1074 = 5^1074 / 10^1074. 5^1074 has 751 digits, which gives the exponent 751 - 1074
  // = -323.
  const TExactDigits tiny = ExactDigits(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.Exponent, -323);
  EXPECT_EQ(tiny.Digits.substr(0, 20), "49406564584124654417");
  EXPECT_EQ(tiny.Digits.size(), 751U);
  const TExactDigits huge = ExactDigits(std::numeric_limits<double>::max());
  EXPECT_EQ(huge.Exponent, 309);
  EXPECT_EQ(huge.Digits.substr(0, 17), "17976931348623157");
}

TEST(ExactDigits, LeadingDigitsAgreeWithTheFullExpansion) {
  // The fixed seed draws the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    double value = 0;
    do {
      // Random bit patterns spread the values over the whole exponent range. The mask clears the
      // sign bit, and zeros, infinities and NaNs are drawn again because both functions throw on
      // them.
      value = std::bit_cast<double>(random() & 0x7FFFFFFFFFFFFFFFULL);
    } while (!std::isfinite(value) || value == 0);
    const TExactDigits full = ExactDigits(value);
    const TLeadingDigits lead = LeadingDigits(value);
    std::string padded = full.Digits;
    // Digits drops trailing zeros but Digits19 keeps them: 0.125 gives "125" against
    // 1250000000000000000.
    padded.resize(std::max<std::size_t>(padded.size(), 19), '0');
    ASSERT_EQ(std::to_string(lead.Digits19), padded.substr(0, 19)) << std::hexfloat << value;
    ASSERT_EQ(lead.Exponent, full.Exponent) << std::hexfloat << value;
    // The last digit of the full expansion is not zero, so having more than 19 digits means
    // something non-zero was cut off.
    ASSERT_EQ(lead.Sticky, full.Digits.size() > 19) << std::hexfloat << value;
  }
}

TEST(ExactDigits, EighteenDigitTiesGoToTheEvenDigit) {
  // 562949953421311.8125 and .9375 have 19 significant digits ending in 5.
  EXPECT_EQ(Rounded18(562949953421311.8125).Digits, "562949953421311812");
  // The 18th digit is an odd 7 here, so the tie goes up to 8; the even 2 in the line above stays.
  EXPECT_EQ(Rounded18(562949953421311.9375).Digits, "562949953421311938");
  // All nines carry into a new leading digit.
  const TExactDigits carry = Rounded18(9999999999999999999.0);  // stored as 10^19
  EXPECT_EQ(carry.Digits, "100000000000000000");
  EXPECT_EQ(carry.Exponent, 20);
}

TEST(ExactNumberText, GrammarPieces) {
  const auto parts = CheckNumberText(" -01.50e+2 ", '.');
  ASSERT_TRUE(parts);
  EXPECT_TRUE(parts->Negative);
  // Read together, the pieces give 0150 * 10^(2 - 2) = 150, before the sign.
  EXPECT_EQ(parts->Digits, "0150");
  EXPECT_EQ(parts->FractionDigits, 2);
  EXPECT_EQ(parts->Exponent, 2);
  EXPECT_TRUE(CheckNumberText("1e4999", '.'));   // 499 < 500, so the 9 is still taken
  EXPECT_FALSE(CheckNumberText("1e5000", '.'));  // the last 0 follows 500
  EXPECT_FALSE(CheckNumberText("1e-5000", '.'));
  // Leading zeros do not bring the exponent nearer to 500, so all four digits are read.
  EXPECT_TRUE(CheckNumberText("1e-0005", '.'));
}

// Several cases sit just above 2^53 = 9007199254740992, where doubles are 2 apart and each odd
// integer is a tie.
TEST(ExactNumberText, RoundingByRationalArithmetic) {
  struct {
    const char* Text;
    double Value;
  } const cases[] = {
      {"0.1", 0.1},
      {"2.675", 2.675},
      {"9007199254740993", 9007199254740992.0},  // tie, to even
      {"9007199254740995", 9007199254740996.0},  // tie, to even
      // Two roundings: the tail is lost at 64 bits, leaving a tie for the double.
      {"9007199254740993.0000000000000000000001", 9007199254740992.0},
      {"9007199254740993.0000000001", 9007199254740992.0},
      {"9007199254740994.9999999999", 9007199254740996.0},
      // Above 2^53 + 1 by more than half a 64-bit unit (2^-11): up.
      {"9007199254740993.0005", 9007199254740994.0},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062327e-324", 0.0},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"1e-400", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto value = ExactParseNumberText(c.Text, '.');
    ASSERT_TRUE(value);
    // Compared without tolerance, since a result one unit off is a failure. Equality cannot tell
    // -0.0 from 0.0, so the last check of this test looks at the sign bit.
    EXPECT_EQ(*value, c.Value);
  }
  EXPECT_FALSE(ExactParseNumberText("1.7976931348623159e308", '.'));  // rounds to 2^1024
  EXPECT_TRUE(ExactParseNumberText("1.7976931348623158e308", '.'));
  // Below the tie above the largest double, but onto it at 64 bits.
  EXPECT_FALSE(ExactParseNumberText("1.7976931348623158079e308", '.'));
  // Turned down by its size alone, before any big arithmetic: the leading digit stands at 10^400,
  // and 10^309 is already too large.
  EXPECT_FALSE(ExactParseNumberText("1e400", '.'));
  EXPECT_TRUE(std::signbit(*ExactParseNumberText("-1e-400", '.')));
}

}  // namespace
}  // namespace morvane::exact
