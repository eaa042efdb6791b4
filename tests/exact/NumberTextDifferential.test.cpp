// ParseNumberText against the grammar checker and the exact rational parse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "model/NumberText.h"
#include "tests/exact/BigUInt.h"
#include "tests/exact/DifferentialCount.h"
#include "tests/exact/ExactDecimal.h"
#include "tests/exact/ExactNumberText.h"

namespace morvane::exact {
namespace {

// Both reject, or both accept with the same bits (the sign of zero included).
::testing::AssertionResult SameParse(const std::string& text, char separator) {
  const std::optional<double> actual = ParseNumberText(text, separator);
  const std::optional<double> expected = ExactParseNumberText(text, separator);
  if (actual.has_value() != expected.has_value() ||
      (actual && std::bit_cast<std::uint64_t>(*actual) != std::bit_cast<std::uint64_t>(*expected))) {
    auto failure = ::testing::AssertionFailure() << "\"" << text << "\" with '" << separator << "': ";
    failure << (actual ? "accepted" : "rejected");
    if (actual) failure << " as " << std::hexfloat << *actual;
    failure << ", exact parse " << (expected ? "accepts" : "rejects");
    if (expected) failure << " as " << std::hexfloat << *expected;
    return failure;
  }
  return ::testing::AssertionSuccess();
}

// The largest double, all 309 digits of it.
const char* const kMaxDoubleExactly =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715"
    "4045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845"
    "5133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

TEST(NumberTextDifferential, Table) {
  const char* const texts[] = {
      " 1.5E1 ",
      ".",
      "1e-400",
      "1E",
      "-.5e+",
      "1e400",
      "9,0",
      "",
      " ",
      "-",
      "9.0cm",
      "9.0.1",
      "1 000",
      "\t9",
      "1e5000",
      "1e4999",
      "1e-4999",
      "1e499",
      "-0",
      "-0.0e-5",
      "+",
      "+.",
      "e5",
      ".e",
      "1e+-5",
      "1ee5",
      "1e 5",
      "00000000000000000000000000000001.5",
      "0.000000000000000000000000000000000000000000000000001e50",
      kMaxDoubleExactly,
      "2.4703282292062327208828439643411068618252990130716238221279284125033775363e-324",
      "2.4703282292062327208828439643411068618252990130716238221279284125033775364e-324",
      "9007199254740993",
      "9007199254740993.00000000000000000000000000000000000000001",
      "9007199254740993.0000000001",
      "9007199254740994.9999999999",
      "1.7976931348623158079e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "4.9406564584124654e-324",
      "1,5",
      "1;5",
  };
  for (const char* text : texts) {
    EXPECT_TRUE(SameParse(text, '.'));
    EXPECT_TRUE(SameParse(text, ','));
  }
}

// The exact decimal text of a double, or of the midpoint of two neighbours.
std::string DecimalText(const BigUInt& mantissa, int exponent2) {
  if (exponent2 >= 0) return BigUInt(mantissa).ShiftLeft(exponent2).ToDecimal();
  return BigUInt(mantissa).MulPow5(-exponent2).ToDecimal() + "e" + std::to_string(exponent2);
}

// The same text with a 1 six decimal places past its last digit.
std::string PlusTiny(const std::string& text) {
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text + ".000001";
  return text.substr(0, e) + "000001e" + std::to_string(std::stol(text.substr(e + 1)) - 6);
}

// Every double's exact expansion reads back as itself. Around the midpoint
// between two neighbours the two roundings decide (first to a 64-bit
// significand, then to the double): the midpoint goes to the even one, and
// so does everything the first rounding puts onto it, a hair above it or,
// for a normal double, the ties half an extended unit either side; a hair
// beyond half an extended unit above it goes up.
TEST(NumberTextDifferential, ExactExpansionsAndMidpoints) {
  std::mt19937_64 random(42);
  const long count = DifferentialCount(20000);
  for (long i = 0; i < count; ++i) {
    const auto bits = random() & 0x7FEFFFFFFFFFFFFFULL;  // finite, positive, below the largest exponent
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent2 = biased == 0 ? -1074 : biased - 1075;
    const double value = std::bit_cast<double>(bits);

    const std::string exact = DecimalText(BigUInt(mantissa), exponent2);
    ASSERT_EQ(ParseNumberText(exact, '.'), value) << exact;

    const double up = std::nextafter(value, std::numeric_limits<double>::infinity());
    const double even = (mantissa & 1) == 0 ? value : up;
    // (2m + 1) * 2^(e - 1) lies halfway to the next double up; (4096m + 2048
    // +- 1) * 2^(e - 12) lie half an extended unit (of a normal double's
    // midpoint) either side of it.
    const BigUInt twice = BigUInt(mantissa).MulSmall(2).AddSmall(1);
    const BigUInt extendedHalfAbove = BigUInt(twice).ShiftLeft(11).AddSmall(1);
    BigUInt extendedHalfBelow = BigUInt(twice).ShiftLeft(11);
    extendedHalfBelow.Subtract(BigUInt(1));
    const std::string midpoint = DecimalText(twice, exponent2 - 1);
    const std::string halfAbove = DecimalText(extendedHalfAbove, exponent2 - 12);
    const std::string halfBelow = DecimalText(extendedHalfBelow, exponent2 - 12);
    const struct {
      std::string Text;
      double Value;
    } cases[] = {
        {midpoint, even},
        {PlusTiny(midpoint), even},
        {PlusTiny(halfAbove), up},
        {biased != 0 ? halfAbove : midpoint, even},
        {biased != 0 ? halfBelow : midpoint, even},
    };
    for (const auto& c : cases) {
      ASSERT_TRUE(SameParse(c.Text, '.'));
      ASSERT_EQ(ParseNumberText(c.Text, '.'), c.Value) << c.Text;
    }
  }
}

// Random texts built from the rule's pieces, with now and then a piece that breaks it.
TEST(NumberTextDifferential, RandomTexts) {
  std::mt19937_64 random(7);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const auto digits = [&](std::size_t maxLength) {
    std::string s(pick(maxLength + 1), '0');
    for (char& c : s) c = static_cast<char>('0' + pick(10));
    if (!s.empty() && pick(3) == 0) s[0] = '0';
    return s;
  };
  static const char* const kNoise[] = {" ", "\t", ",", ".", "e", "E", "+", "-", "x", "\xC2\xA0", "0", "5"};
  const long count = DifferentialCount(200000);
  for (long i = 0; i < count; ++i) {
    const char separator = pick(4) == 0 ? ',' : '.';
    std::string text(pick(3), ' ');
    if (pick(2) == 0) text += pick(2) == 0 ? "-" : "+";
    text += digits(pick(4) == 0 ? 40 : 8);
    if (pick(2) == 0) text += separator + digits(pick(4) == 0 ? 40 : 8);
    if (pick(2) == 0) {
      text += pick(2) == 0 ? "e" : "E";
      if (pick(2) == 0) text += pick(2) == 0 ? "-" : "+";
      text += digits(pick(3) == 0 ? 6 : 3);
    }
    text += std::string(pick(3), ' ');
    if (pick(5) == 0) text.insert(pick(text.size() + 1), kNoise[pick(std::size(kNoise))]);
    ASSERT_TRUE(SameParse(text, separator));
  }
}

}  // namespace
}  // namespace morvane::exact
