#pragma once
// Exact decimal digits of a double, and a FormatFixed written from its rule
// on top of them, for differential checks of the report's number formatting.
//
// A finite double is m * 2^e with integer m; its decimal expansion is finite.
// Everything here works on that exact expansion with BigUInt arithmetic, no
// printf or to_chars:
//
//   ExactDigits(2.675)  -> {"267499999999999982236431605997495353221893310546875", 1}
//   ReferenceFormatFixed(2.675, 8, 2, '.') -> "2.67"

#include <cstdint>
#include <string>

namespace morvane::exact {

// The significant digits d1 d2 ... of a positive finite value (no leading or
// trailing zeros) and its decimal exponent E: value = 0.d1d2... * 10^E, so
// 10^(E-1) <= value < 10^E.
struct TExactDigits {
  std::string Digits;
  int Exponent = 0;
};
TExactDigits ExactDigits(double magnitude);

// The first 19 significant digits (truncated) as an integer in
// [10^18, 10^19), E as above, and whether any digit after the 19th is non-zero.
struct TLeadingDigits {
  std::uint64_t Digits19 = 0;
  int Exponent = 0;
  bool Sticky = false;
};
TLeadingDigits LeadingDigits(double magnitude);

// The first 18 significant digits, the 18th rounded to nearest (a tie goes to
// the even digit, as correctly rounded conversions do); a carry out of the
// first digit gives "100000000000000000" and raises the exponent.
TExactDigits Rounded18(double magnitude);

// FormatFixed from its rule: precision clamped to 2..18, digits to 0..18,
// the 18-digit rounding above, then K = min(E + digits, precision) digits
// rounded half away from zero, fixed or scientific form. Finite values only.
std::string ReferenceFormatFixed(double value, int precision, int digits, char decimalSeparator = '.');

// The same from digits already rounded to 18 (Rounded18 of the magnitude),
// for checks that format one value many ways; `rounded18` is unused for a zero.
std::string ReferenceFormatFixed(double value, const TExactDigits& rounded18, int precision, int digits,
                                 char decimalSeparator = '.');

}  // namespace morvane::exact
