// The number reader, by kind of text: what it accepts with the value it
// gives, what it refuses with the reason.
#include "model/NumberReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/NumberText.h"

namespace morvane {
namespace {

struct TAccepted {
  const char* Text;
  char Separator;
  double Value;
};

const TAccepted kAccepted[] = {
    // Plain numbers and signs.
    {"9", '.', 9.0},
    {"0.28", '.', 0.28},
    {"+5", '.', 5.0},
    {"-3.25", '.', -3.25},
    {"-0", '.', -0.0},
    // The separator with digits on one side only.
    {"5.", '.', 5.0},
    {".5", '.', 0.5},
    {"-.5", '.', -0.5},
    // Exponents: either case, a sign, digits.
    {"1.5e3", '.', 1500.0},
    {"1.5E+3", '.', 1500.0},
    {"25e-1", '.', 2.5},
    {"5.e1", '.', 50.0},
    {"0e999999", '.', 0.0},
    // Correctly rounded, to the ends of the range.
    {"0.1", '.', 0.1},
    {"9007199254740993.0000000001", '.', 9007199254740994.0},
    {"4.9406564584124654e-324", '.', 4.9406564584124654e-324},
    {"1.7976931348623157e308", '.', 1.7976931348623157e308},
    // The user's separator.
    {"2,5", ',', 2.5},
    {"-0,096e1", ',', -0.96},
};

TEST(NumberReader, AcceptsTextsThatKeepTheRule) {
  for (const TAccepted& c : kAccepted) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\" with '" + c.Separator + "'");
    const TNumberReading read = ReadNumber(c.Text, c.Separator);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.Value), std::bit_cast<std::uint64_t>(c.Value));
  }
}

struct TRefused {
  const char* Text;
  char Separator;
  TNumberFault Fault;
};

const TRefused kRefused[] = {
    {"", '.', TNumberFault::Empty},
    // Blanks anywhere.
    {" 5", '.', TNumberFault::Blank},
    {"5 ", '.', TNumberFault::Blank},
    {" 5 ", '.', TNumberFault::Blank},
    {"1 000", '.', TNumberFault::Blank},
    {"\t5", '.', TNumberFault::Blank},
    {" ", '.', TNumberFault::Blank},
    // Not finite, in any case and with a sign.
    {"nan", '.', TNumberFault::NotFinite},
    {"NaN", '.', TNumberFault::NotFinite},
    {"-nan", '.', TNumberFault::NotFinite},
    {"inf", '.', TNumberFault::NotFinite},
    {"+Inf", '.', TNumberFault::NotFinite},
    {"-infinity", '.', TNumberFault::NotFinite},
    // Exponents without digits, which the number text rule lets through.
    {"1e", '.', TNumberFault::NotNumber},
    {"1E+", '.', TNumberFault::NotNumber},
    {"2e-", '.', TNumberFault::NotNumber},
    // No mantissa digits.
    {".", '.', TNumberFault::NotNumber},
    {"+", '.', TNumberFault::NotNumber},
    {"-", '.', TNumberFault::NotNumber},
    {".e5", '.', TNumberFault::NotNumber},
    {"e5", '.', TNumberFault::NotNumber},
    // Other forms strtod reads.
    {"0x10", '.', TNumberFault::NotNumber},
    {"0x1p3", '.', TNumberFault::NotNumber},
    {"nan(1)", '.', TNumberFault::NotNumber},
    {"infin", '.', TNumberFault::NotNumber},
    // Two signs, two separators, trailing text.
    {"+-5", '.', TNumberFault::NotNumber},
    {"--5", '.', TNumberFault::NotNumber},
    {"5..1", '.', TNumberFault::NotNumber},
    {"1.2.3", '.', TNumberFault::NotNumber},
    {"9.0cm", '.', TNumberFault::NotNumber},
    {"1e5e5", '.', TNumberFault::NotNumber},
    // The other separator.
    {"1,5", '.', TNumberFault::NotNumber},
    {"1.5", ',', TNumberFault::NotNumber},
    // Beyond the range either way.
    {"1e400", '.', TNumberFault::OutOfRange},
    {"-1e400", '.', TNumberFault::OutOfRange},
    {"1.7976931348623159e308", '.', TNumberFault::OutOfRange},
    {"1e-400", '.', TNumberFault::OutOfRange},
    {"2e-324", '.', TNumberFault::OutOfRange},
};

TEST(NumberReader, RefusesTextsThatBreakTheRuleWithTheReason) {
  for (const TRefused& c : kRefused) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\" with '" + c.Separator + "'");
    const TNumberReading read = ReadNumber(c.Text, c.Separator);
    EXPECT_FALSE(read);
    ASSERT_TRUE(read.Fault.has_value());
    EXPECT_EQ(*read.Fault, c.Fault);
  }
}

TEST(NumberReader, EachReasonEndsASentence) {
  EXPECT_EQ(NumberFaultText(TNumberFault::Empty), "is empty");
  EXPECT_EQ(NumberFaultText(TNumberFault::Blank), "has a blank in it");
  EXPECT_EQ(NumberFaultText(TNumberFault::NotFinite), "is not a finite number");
  EXPECT_EQ(NumberFaultText(TNumberFault::NotNumber), "is not a number");
  EXPECT_EQ(NumberFaultText(TNumberFault::OutOfRange), "is out of the range of a number");
}

// Every text the program writes for a number reads back as that number.
TEST(NumberReader, ReadsBackTheShortestText) {
  const double values[] = {0.0, -0.0, 0.1, 1e-5, -273.15, 2.5e300, 4.9406564584124654e-324, 1.7976931348623157e308};
  for (const double v : values) {
    for (const char separator : {'.', ','}) {
      const std::string text = ShortestText(v, separator);
      SCOPED_TRACE(text);
      const TNumberReading read = ReadNumber(text, separator);
      ASSERT_TRUE(read);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(read.Value), std::bit_cast<std::uint64_t>(v));
    }
  }
}

}  // namespace
}  // namespace morvane
