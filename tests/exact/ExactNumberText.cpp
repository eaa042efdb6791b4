#include "tests/exact/ExactNumberText.h"

#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "tests/exact/BigUInt.h"

namespace morvane::exact {
namespace {

bool IsAsciiDigit(char c) { return '0' <= c && c <= '9'; }

// Rounds (q + fraction) * 2^e2 to a double, where `sticky` says whether the
// fraction (in [0, 1)) is non-zero. Ties go to the even significand.
std::optional<double> RoundToDouble(std::uint64_t q, int e2, bool sticky) {
  int bits = 0;
  for (std::uint64_t t = q; t != 0; t >>= 1) ++bits;
  if (bits == 0) return 0.0;
  // The weight of the last significand bit: 53 bits for normal numbers, the
  // fixed 2^-1074 for subnormals.
  const int lsb = std::max(bits + e2 - 53, -1074);
  const int shift = lsb - e2;
  std::uint64_t m = 0;
  if (shift <= 0) {
    if (sticky) return std::nullopt;  // cannot happen: callers keep more than 53 bits when inexact
    return std::ldexp(static_cast<double>(q), e2);
  }
  bool up = false;
  if (shift < 64) {
    m = q >> shift;
    const std::uint64_t rest = q & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    up = rest > half || (rest == half && (sticky || (m & 1) != 0));
  } else if (shift == 64) {
    const std::uint64_t half = std::uint64_t{1} << 63;
    up = q > half || (q == half && sticky);  // m is 0, which is even
  }
  m += up ? 1 : 0;
  const double result = std::ldexp(static_cast<double>(m), lsb);
  if (std::isinf(result)) return std::nullopt;
  return result;
}

// A value q * 2^e2 with at most 64 significant bits: the extended format.
struct TExtended {
  std::uint64_t Significand = 0;
  int Exponent = 0;
};

// Rounds (q + f) * 2^e2, f a fraction in [0, 1), to the 64 significant bits
// of q, ties to even: `half` says f >= 1/2, `aboveHalf` that f > 1/2.
TExtended RoundToExtended(std::uint64_t q, int e2, bool half, bool aboveHalf) {
  if (half && (aboveHalf || (q & 1) != 0)) {
    ++q;
    if (q == 0) {  // carried out of the 64th bit
      q = std::uint64_t{1} << 63;
      ++e2;
    }
  }
  return {q, e2};
}

}  // namespace

std::optional<TNumberTextParts> CheckNumberText(std::string_view text, char decimalSeparator) {
  TNumberTextParts parts;
  std::size_t at = 0;
  const auto more = [&] { return at < text.size(); };
  const auto peek = [&] { return text[at]; };

  while (more() && peek() == ' ') ++at;
  if (more() && (peek() == '+' || peek() == '-')) parts.Negative = text[at++] == '-';
  const std::size_t mantissaStart = at;
  while (more() && IsAsciiDigit(peek())) parts.Digits += text[at++];
  if (more() && peek() == decimalSeparator) {
    ++at;
    while (more() && IsAsciiDigit(peek())) {
      parts.Digits += text[at++];
      ++parts.FractionDigits;
    }
  }
  if (at == mantissaStart) return std::nullopt;  // neither digits nor separator
  if (more() && (peek() == 'E' || peek() == 'e')) {
    ++at;
    bool negativeExponent = false;
    if (more() && (peek() == '+' || peek() == '-')) negativeExponent = text[at++] == '-';
    long value = 0;
    while (more() && IsAsciiDigit(peek()) && value < 500) value = value * 10 + (text[at++] - '0');
    parts.Exponent = negativeExponent ? -value : value;
  }
  while (more() && peek() == ' ') ++at;
  if (more()) return std::nullopt;
  return parts;
}

std::optional<double> ExactDecimalToDouble(bool negative, std::string_view digits, long scale) {
  const std::size_t first = digits.find_first_not_of('0');
  const auto sign = [negative](double magnitude) { return negative ? -magnitude : magnitude; };
  if (first == std::string_view::npos) return sign(0.0);
  digits.remove_prefix(first);
  // The value lies in [10^lead, 10^(lead+1)).
  const long lead = scale + static_cast<long>(digits.size()) - 1;
  if (lead >= 309) return std::nullopt;  // at least 1e309
  if (lead < -324) return sign(0.0);     // below 1e-324, less than half the smallest subnormal

  BigUInt n;
  for (char c : digits) n.MulSmall(10).AddSmall(static_cast<std::uint32_t>(c - '0'));

  // First rounding: to the 64-bit significand of the extended format.
  TExtended extended;
  if (scale >= 0) {
    n.MulPow10(static_cast<int>(scale));
    const int cut = std::max(n.BitLength() - 64, 0);
    const bool half = cut > 0 && n.Bit(cut - 1);
    const bool aboveHalf = half && cut > 1 && n.AnyBitBelow(cut - 1);
    n.ShiftRight(cut);
    extended = RoundToExtended(n.Low64(), cut, half, aboveHalf);
  } else {
    BigUInt den(1);
    den.MulPow10(static_cast<int>(-scale));
    // The quotient of n * 2^-e2 by den, in [2^63, 2^64), and the remainder.
    const auto divide = [&](int e2, BigUInt& remainder) {
      remainder = n;
      BigUInt divisor = den;
      if (e2 < 0) {
        remainder.ShiftLeft(-e2);
      } else {
        divisor.ShiftLeft(e2);
      }
      const std::uint64_t q = DivideSmallQuotient(remainder, divisor);
      return std::pair{q, divisor};
    };
    int e2 = n.BitLength() - den.BitLength() - 63;  // the quotient lands in (2^62, 2^64)
    BigUInt remainder;
    auto [q, divisor] = divide(e2, remainder);
    if (q >> 63 == 0) std::tie(q, divisor) = divide(--e2, remainder);
    // Compare twice the remainder with the divisor: above, at or below half a unit.
    BigUInt twice = remainder;
    twice.ShiftLeft(1);
    const int againstHalf = Compare(twice, divisor);
    extended = RoundToExtended(q, e2, againstHalf >= 0, againstHalf > 0);
  }
  // Second rounding: the extended value, exact, to the nearest double.
  const std::optional<double> magnitude = RoundToDouble(extended.Significand, extended.Exponent, false);
  if (!magnitude) return std::nullopt;
  return sign(*magnitude);
}

std::optional<double> ExactParseNumberText(std::string_view text, char decimalSeparator) {
  const std::optional<TNumberTextParts> parts = CheckNumberText(text, decimalSeparator);
  if (!parts) return std::nullopt;
  return ExactDecimalToDouble(parts->Negative, parts->Digits, parts->Exponent - parts->FractionDigits);
}

}  // namespace morvane::exact
