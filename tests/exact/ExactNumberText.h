#pragma once
// The number text rule checked on its own, and the exact value of a decimal
// text, for differential checks of ParseNumberText.
//
//   CheckNumberText(" -1.50e+2 ", '.') -> {negative, "150", 2 fraction digits, exponent 2}
//   CheckNumberText("1e5000", '.')     -> nullopt (the fourth exponent digit follows 500)
//   ExactDecimalToDouble(false, "1", -400) -> 0
//   ExactDecimalToDouble(false, "1", 400)  -> nullopt (beyond the double range)

#include <optional>
#include <string>
#include <string_view>

namespace morvane::exact {

// The pieces of a text that follows the rule. Digits holds every digit of
// the integer and fraction parts as written, leading zeros included.
struct TNumberTextParts {
  bool Negative = false;
  std::string Digits;
  long FractionDigits = 0;
  long Exponent = 0;
};

// The grammar alone: nullopt when the text breaks it.
std::optional<TNumberTextParts> CheckNumberText(std::string_view text, char decimalSeparator);

// digits * 10^scale, negated when asked, by rational arithmetic and two
// roundings, each to nearest with ties to even: first to a 64-bit
// significand (the extended format the number text rule forms its value
// in), then that to a double. nullopt when it rounds beyond the double
// range. Below half the smallest subnormal it is a zero of the given sign.
//   ExactDecimalToDouble(false, "90071992547409930000000001", -10) -> 2^53
//       (the nearest double would be 2^53 + 2)
std::optional<double> ExactDecimalToDouble(bool negative, std::string_view digits, long scale);

// Both together: the value ParseNumberText should give.
std::optional<double> ExactParseNumberText(std::string_view text, char decimalSeparator);

}  // namespace morvane::exact
