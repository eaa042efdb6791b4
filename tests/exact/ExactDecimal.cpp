/*
 * Derives decimal text from the exact binary value of a double. Split takes it apart, ExactDigits
 * expands it in full, and LeadingDigits finds just 19 digits plus a flag for a non-zero rest,
 * which is all Rounded18 needs to tell a tie from a value above it. ReferenceFormatFixed rounds
 * those 18 digits again, to the requested length, and only then chooses between fixed and
 * scientific form.
 */
#include "tests/exact/ExactDecimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "tests/exact/BigUInt.h"

namespace morvane::exact {
namespace {

// magnitude = Mantissa * 2^Exponent2, exactly.
struct TBinary {
  std::uint64_t Mantissa;
  int Exponent2;
};

TBinary Split(double magnitude) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(magnitude > 0) || !std::isfinite(magnitude)) throw std::invalid_argument("positive finite value expected");
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Subnormals have no implied leading bit and share the exponent of the smallest normal numbers,
  // 1 - 1075.
  if (biased == 0) return {fraction, -1074};
  // 1075 is the bias 1023 plus the 52 fraction bits: 1.0 becomes 2^52 * 2^-52.
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

constexpr std::uint64_t kTen18 = 1000000000000000000ULL;

}  // namespace

TExactDigits ExactDigits(double magnitude) {
  const TBinary b = Split(magnitude);
  TExactDigits out;
  if (b.Exponent2 >= 0) {
    out.Digits = BigUInt(b.Mantissa).ShiftLeft(b.Exponent2).ToDecimal();
    out.Exponent = static_cast<int>(out.Digits.size());
  } else {
    // m * 2^-k = m * 5^k / 10^k
    out.Digits = BigUInt(b.Mantissa).MulPow5(-b.Exponent2).ToDecimal();
    // Must be counted before the trailing zeros go. 0.125 is 2^52 * 2^-55, and 2^52 * 5^55 = 125 *
    // 10^52 has 55 digits, so E = 55 - 55 = 0.
    out.Exponent = static_cast<int>(out.Digits.size()) + b.Exponent2;
  }
  while (!out.Digits.empty() && out.Digits.back() == '0') out.Digits.pop_back();
  return out;
}

TLeadingDigits LeadingDigits(double magnitude) {
  const TBinary b = Split(magnitude);
  const BigUInt low(kTen18);
  const BigUInt high = BigUInt(kTen18).MulSmall(10);
  // A first guess at E; the exact comparisons below correct it.
  int exponent = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  // log10 can be off next to a power of ten, so a wrong guess moves by one and starts again from
  // the mantissa.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // floor(magnitude * 10^(19 - E)) and whether anything was cut off.
    const int scale = 19 - exponent;
    BigUInt n(b.Mantissa);
    bool sticky = false;
    if (scale > 0) n.MulPow10(scale);
    if (b.Exponent2 >= 0) {
      n.ShiftLeft(b.Exponent2);
    } else {
      // The shift discards these bits, so they have to be tested first.
      sticky = n.AnyBitBelow(-b.Exponent2);
      n.ShiftRight(-b.Exponent2);
    }
    // Divides by 10^-scale in steps of at most nine digits: 20 goes as 9, 9 and 2. A non-zero
    // remainder at any step means a non-zero digit was lost.
    for (int k = -scale; k > 0; k -= 9) {
      const std::uint32_t divisor = k >= 9 ? 1000000000U : static_cast<std::uint32_t>(std::pow(10, k));
      if (n.DivSmall(divisor) != 0) sticky = true;
    }
    if (!(n < high)) {
      ++exponent;
    } else if (n < low) {
      --exponent;
    } else {
      return {n.Low64(), exponent, sticky};
    }
  }
  throw std::logic_error("decimal exponent did not settle");
}

TExactDigits Rounded18(double magnitude) {
  const TLeadingDigits lead = LeadingDigits(magnitude);
  std::uint64_t digits18 = lead.Digits19 / 10;
  const std::uint64_t next = lead.Digits19 % 10;
  int exponent = lead.Exponent;
  if (next > 5 || (next == 5 && (lead.Sticky || digits18 % 2 == 1))) ++digits18;
  // 999999999999999999 + 1 has 19 digits; dividing by ten drops only a zero.
  if (digits18 == kTen18) {
    digits18 /= 10;
    ++exponent;
  }
  return {BigUInt(digits18).ToDecimal(), exponent};
}

std::string ReferenceFormatFixed(double value, int precision, int digits, char decimalSeparator) {
  // Rounded18 throws on zero, so a zero passes empty digits, which the other overload does not
  // read.
  return ReferenceFormatFixed(value, value != 0 ? Rounded18(std::fabs(value)) : TExactDigits{}, precision, digits,
                              decimalSeparator);
}

std::string ReferenceFormatFixed(double value, const TExactDigits& rounded18, int precision, int digits,
                                 char decimalSeparator) {
  precision = std::clamp(precision, 2, 18);
  digits = std::clamp(digits, 0, 18);

  std::string kept;  // significant digits after rounding, no trailing zeros
  int exponent = 0;
  const bool negative = std::signbit(value);
  if (value != 0) {
    const TExactDigits& d18 = rounded18;
    exponent = d18.Exponent;
    // For 2.675 with precision 8 and 2 digits, k = min(1 + 2, 8) = 3 keeps "267". A negative k
    // means the value is below a tenth of the last place, so nothing is kept.
    const int k = std::min(exponent + digits, precision);
    if (k >= 0) {
      kept = d18.Digits.substr(0, static_cast<std::size_t>(k));
      // Needs rounded18 to hold all 18 digits, zeros included. With k = 0 the first digit alone
      // decides: 0.006 to 2 digits becomes 0.01.
      const bool roundUp = k < 18 && d18.Digits[static_cast<std::size_t>(k)] >= '5';
      if (roundUp) {
        // Add one unit in the last kept place, as decimal text.
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) {
          ++kept[static_cast<std::size_t>(i)];
        } else {
          // All kept digits were nines: 9.996 to 2 digits turns "999" into "1" with E = 2, printed
          // as 10.00.
          kept.assign(1, '1');
          ++exponent;
        }
      }
      while (!kept.empty() && kept.back() == '0') kept.pop_back();
    }
    // A value rounded away prints as a plain zero without a sign: -0.001 to 2 digits gives 0.00.
    if (kept.empty()) exponent = 0;
  }

  std::string out;
  if (negative && !kept.empty()) out += '-';
  // Tested after rounding because a carry can tip it: 99.6 with precision 2 and 0 digits becomes
  // 100, so E = 3 and the text is 1E2.
  if (exponent > precision) {
    out += kept[0];
    if (kept.size() > 1) {
      out += decimalSeparator;
      out += kept.substr(1);
    }
    std::string exponentText = BigUInt(static_cast<std::uint64_t>(exponent - 1)).ToDecimal();
    // Pads the exponent to `digits` places, up to four: with 3 digits an exponent of 12 is written
    // E012.
    const std::size_t width = digits > 4 ? 1 : static_cast<std::size_t>(digits);
    if (exponentText.size() < width) exponentText = std::string(width - exponentText.size(), '0') + exponentText;
    out += 'E';
    out += exponentText;
    return out;
  }
  // Fixed form: the digit at decimal position p (p = 1 is the first digit
  // left of the point, p = 0 the first right of it, and so on down) is kept
  // digit number E - p, counted from 0, or a zero where there is none.
  const auto digitAt = [&](int position) {
    const int index = exponent - position;
    return index >= 0 && index < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(index)] : '0';
  };
  if (exponent <= 0) {
    out += '0';
  } else {
    for (int position = exponent; position >= 1; --position) out += digitAt(position);
  }
  if (digits > 0) {
    out += decimalSeparator;
    for (int position = 0; position > -digits; --position) out += digitAt(position);
  }
  return out;
}

}  // namespace morvane::exact
