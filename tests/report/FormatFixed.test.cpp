// FormatFixed, grouped by kind of edge.
#include "report/FormatFixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace morvane {
namespace {

// Checks FormatFixed through tables of value, precision, digits and expected text, which ExpectAll
// walks row by row. Precision limits the significant digits and Digits sets the decimals, so a
// value is rounded to its precision and then filled with zeros up to its decimals. The tables
// cover the fixed form, the switch to an exponent, halves, tiny values, clamped arguments and
// non-finite values, and the last test changes the decimal separator.
struct TCase {
  double Value;
  int Precision;
  int Digits;
  const char* Text;
};

// Takes a half-open pointer range, so tables of different lengths can share one loop.
void ExpectAll(const TCase* begin, const TCase* end) {
  for (const TCase* c = begin; c != end; ++c) {
    // The hexadecimal form shows the exact stored value, which tells apart doubles that look alike
    // in decimal; the stream is then set back to print the same value readably.
    SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c->Value << std::defaultfloat << " (" << c->Value
                                    << "), precision " << c->Precision << ", digits " << c->Digits);
    EXPECT_EQ(FormatFixed(c->Value, c->Precision, c->Digits), c->Text);
  }
}

TEST(FormatFixed, FixedForm) {
  // With precision 5, 1234.567 is first rounded to 1234.6 and then filled to two decimals, giving
  // 1234.60 and not 1234.57.
  const TCase cases[] = {
      {9, 5, 2, "9.00"},
      {1234.567, 5, 2, "1234.60"},
      {12345.678, 5, 2, "12346.00"},
      {10, 4, 1, "10.0"},
      {2000, 7, 1, "2000.0"},
      {78.14648152537454, 8, 2, "78.15"},
      {2123.6012688501683, 9, 3, "2123.601"},
      {0.9868297916876694, 6, 4, "0.9868"},
      {-0.09617426570099029, 7, 3, "-0.096"},
      {5, 5, 0, "5"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, ScientificWhenTheIntegerPartOutgrowsThePrecision) {
  // The choice is made after rounding: 99999.7 at precision 5 becomes 100000, whose six integer
  // digits no longer fit. Digits then sets the least width of the exponent, so 2 gives E05 and 3
  // gives E010, but above four no zeros are added.
  const TCase cases[] = {
      {99999.7, 5, 2, "1E05"},
      {123456.7, 5, 2, "1.2346E05"},
      {10000000, 7, 1, "1E7"},
      {12345678.9, 7, 1, "1.234568E7"},
      {123456789.123, 8, 2, "1.2345679E08"},
      {15000000000, 9, 3, "1.5E010"},
      {-123456.7, 5, 2, "-1.2346E05"},
      {1e300, 6, 4, "1E0300"},
      {1.5e300, 9, 5, "1.5E300"},  // above four digits: no zero fill
      {std::numeric_limits<double>::max(), 8, 3, "1.7976931E308"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, HalvesGoAwayFromZeroOnTheStoredValue) {
  // 0.125 is stored exactly and its half goes away from zero to 0.13, whereas 2.675 is stored
  // slightly low and gives 2.67. In 999.9996 the rounding carries into a new integer digit.
  const TCase cases[] = {
      {0.125, 8, 2, "0.13"}, {-0.125, 8, 2, "-0.13"},       {2.675, 8, 2, "2.67"},  // stored just below the half
      {1.005, 8, 2, "1.00"},                                                        // likewise
      {0.5, 8, 0, "1"},      {999.9996, 6, 4, "1000.0000"}, {9.995, 8, 2, "9.99"}, {9.9951, 8, 2, "10.00"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, SmallValuesAndZero) {
  // The sign is dropped when nothing but zeros remains: -0.00004 gives 0.0000, while -0.00006
  // rounds to -0.0001 and keeps it.
  const TCase cases[] = {
      {-0.00004, 6, 4, "0.0000"},
      {-0.00006, 6, 4, "-0.0001"},
      {0.0004, 8, 3, "0.000"},
      {0.0005, 8, 3, "0.001"},
      {-0.0, 8, 3, "0.000"},
      {0.0, 5, 2, "0.00"},
      {0.05, 6, 4, "0.0500"},
      {std::numeric_limits<double>::denorm_min(), 8, 3, "0.000"},
      {-std::numeric_limits<double>::denorm_min(), 8, 3, "0.000"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, PrecisionAndDigitsAreClamped) {
  // At the minimum precision of 2, 12.5 rounds to 13 and is filled to 13.00, while 123.456 has
  // three integer digits and turns to the exponent form. Negative digits count as 0.
  const TCase cases[] = {
      {12.5, 0, 2, "13.00"},  // precision below 2 counts as 2
      {12.5, 1, 2, "13.00"},
      {123.456, 1, 2, "1.2E02"},
      {0.1, 30, 20, "0.100000000000000006"},  // 18 significant digits at most, 18 decimals
      {1.0 / 3, 18, 18, "0.333333333333333315"},
      {7.25, 5, -3, "7"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, NonFiniteValuesAreNamed) {
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 8, 3), "INF");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 8, 3), "-INF");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 8, 3), "NAN");
}

TEST(FormatFixed, DecimalSeparatorIsTheCallersChoice) {
  EXPECT_EQ(FormatFixed(9, 5, 2, ','), "9,00");
  EXPECT_EQ(FormatFixed(-0.096, 7, 3, ','), "-0,096");
  // The separator also replaces the point in the mantissa of the exponent form.
  EXPECT_EQ(FormatFixed(123456.7, 5, 2, ','), "1,2346E05");
}

}  // namespace
}  // namespace morvane
