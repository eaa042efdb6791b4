// FormatFixed against the exact reference: every (precision, digits) pair the
// report uses, over a million seeded random doubles of every kind, and the
// edge table. A mismatch prints the value's bit pattern so it can be replayed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/FormatFixed.h"
#include "tests/exact/DifferentialCount.h"
#include "tests/exact/ExactDecimal.h"
#include "tests/exact/ExactNumberText.h"

namespace morvane::exact {
namespace {

struct TFormat {
  int Precision;
  int Digits;
};

// Every pair the three report sections use.
constexpr TFormat kReportFormats[] = {{5, 2}, {4, 1}, {7, 1}, {5, 3}, {5, 1}, {6, 1},
                                      {8, 2}, {8, 3}, {6, 4}, {9, 3}, {7, 3}};

// Draws doubles of one kind after another, so that each kind gets an equal share.
class TValueSource {
 public:
  explicit TValueSource(std::uint64_t seed) : Random_(seed) {}

  double Next() {
    switch (Kind_++ % 6) {
      case 0:
        return AnyBits();
      case 1:
        return ReportRange();
      case 2:
        return DyadicHalf();
      case 3:
        return NearDecimalHalf();
      case 4:
        return Subnormal();
      default:
        return NearPowerOfTen();
    }
  }

 private:
  double Sign(double v) { return (Random_() & 1) != 0 ? -v : v; }

  // Any finite bit pattern: all magnitudes, both signs.
  double AnyBits() {
    for (;;) {
      const double v = std::bit_cast<double>(Random_());
      if (std::isfinite(v)) return v;
    }
  }

  // Log-uniform over the magnitudes a report shows, 1e-8 to 1e12.
  double ReportRange() {
    std::uniform_real_distribution<double> exponent(-8, 12);
    return Sign(std::pow(10.0, exponent(Random_)));
  }

  // t / 2^m: finite binary fractions whose expansions end in 5, exact halves
  // at some decimal place.
  double DyadicHalf() {
    const auto t = static_cast<double>(Random_() >> (11 + Random_() % 40));
    const int m = 1 + static_cast<int>(Random_() % 24);
    return Sign(std::ldexp(t, -m));
  }

  // The double nearest to a decimal with a 5 in the place after the last
  // kept one, or one of its neighbours: the values where rounding turns.
  double NearDecimalHalf() {
    const std::uint64_t n = Random_() % 1000000000ULL;
    const std::string digits = std::to_string(n) + "5";
    const long scale = -static_cast<long>(Random_() % 14);
    double v = *ExactDecimalToDouble(false, digits, scale);
    const auto step = static_cast<int>(Random_() % 3);
    if (step == 1) v = std::nextafter(v, 0.0);
    if (step == 2) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    return Sign(v);
  }

  double Subnormal() { return Sign(std::bit_cast<double>(Random_() & ((std::uint64_t{1} << 52) - 1))); }

  // 10^k, x.5 * 10^k and all nines, one ulp either side.
  double NearPowerOfTen() {
    static const char* const kShapes[] = {"1", "5", "95", "995", "9995", "99995", "999995", "9999995", "99999995"};
    const char* shape = kShapes[Random_() % std::size(kShapes)];
    const long scale = static_cast<long>(Random_() % 40) - 20;
    double v = *ExactDecimalToDouble(false, shape, scale);
    const auto step = static_cast<int>(Random_() % 3);
    if (step == 1) v = std::nextafter(v, 0.0);
    if (step == 2) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    return Sign(v);
  }

  std::mt19937_64 Random_;
  unsigned Kind_ = 0;
};

TEST(FormatFixedDifferential, ReportFormatsOverRandomDoubles) {
  const long count = DifferentialCount(1000000);
  TValueSource source(0x6D6F7276616E65ULL);
  long mismatches = 0;
  long compared = 0;
  for (long i = 0; i < count; ++i) {
    const double value = source.Next();
    const TExactDigits rounded = value != 0 ? Rounded18(std::fabs(value)) : TExactDigits{};
    for (const TFormat f : kReportFormats) {
      const std::string expected = ReferenceFormatFixed(value, rounded, f.Precision, f.Digits);
      const std::string actual = FormatFixed(value, f.Precision, f.Digits);
      ++compared;
      if (actual != expected && ++mismatches <= 20) {
        ADD_FAILURE() << "FormatFixed(" << std::hexfloat << value << std::defaultfloat << " = " << value << ", "
                      << f.Precision << ", " << f.Digits << ") gave \"" << actual << "\", exact \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " comparisons";
  RecordProperty("doubles", std::to_string(count));
  RecordProperty("comparisons", std::to_string(compared));
}

// Any precision and digit count, clamped or not, on fewer values.
TEST(FormatFixedDifferential, EveryPrecisionAndDigitCount) {
  TValueSource source(20261215);
  const long count = DifferentialCount(5000);
  for (long i = 0; i < count; ++i) {
    const double value = source.Next();
    const TExactDigits rounded = value != 0 ? Rounded18(std::fabs(value)) : TExactDigits{};
    for (int precision = -1; precision <= 20; ++precision) {
      for (int digits = -1; digits <= 20; ++digits) {
        const std::string expected = ReferenceFormatFixed(value, rounded, precision, digits, ',');
        ASSERT_EQ(FormatFixed(value, precision, digits, ','), expected)
            << std::hexfloat << value << std::defaultfloat << ", " << precision << ", " << digits;
      }
    }
  }
}

TEST(FormatFixedDifferential, EdgeTable) {
  struct {
    double Value;
    int Precision;
    int Digits;
    const char* Text;
  } const rows[] = {
      {9, 5, 2, "9.00"},
      {1234.567, 5, 2, "1234.60"},
      {12345.678, 5, 2, "12346.00"},
      {99999.7, 5, 2, "1E05"},
      {123456.7, 5, 2, "1.2346E05"},
      {10000000, 7, 1, "1E7"},
      {12345678.9, 7, 1, "1.234568E7"},
      {123456789.123, 8, 2, "1.2345679E08"},
      {15000000000, 9, 3, "1.5E010"},
      {999.9996, 6, 4, "1000.0000"},
      {0.125, 8, 2, "0.13"},
      {-0.125, 8, 2, "-0.13"},
      {2.675, 8, 2, "2.67"},
      {-0.00004, 6, 4, "0.0000"},
      {-0.00006, 6, 4, "-0.0001"},
      {0.0004, 8, 3, "0.000"},
      {-0.0, 8, 3, "0.000"},
      // The 18-digit rounding: the 19th digit is an exact 5 and the 18th is even.
      {562949953421311.8125, 18, 3, "562949953421311.812"},
      {562949953421311.9375, 18, 3, "562949953421311.938"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Value << ", " << row.Precision << ", " << row.Digits);
    EXPECT_EQ(ReferenceFormatFixed(row.Value, row.Precision, row.Digits), row.Text);
    EXPECT_EQ(FormatFixed(row.Value, row.Precision, row.Digits), row.Text);
  }
}

}  // namespace
}  // namespace morvane::exact
