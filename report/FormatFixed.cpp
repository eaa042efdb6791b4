#include "report/FormatFixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace morvane {
namespace {

constexpr int kMaxDigits = 18;

// The first 18 significant digits of |value| (the 18th rounded to nearest)
// and its decimal exponent E, with 10^(E-1) <= |value| < 10^E.
struct TDecimal {
  char Digits[kMaxDigits];
  int Exponent;
};

TDecimal Decompose(double magnitude) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kMaxDigits - 1);
  // buffer: d.ddddddddddddddddde[+-]xx
  TDecimal d{};
  d.Digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kMaxDigits, d.Digits + 1);
  const char* e = std::find(buffer, result.ptr, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
  d.Exponent = exponent + 1;
  return d;
}

void AppendZeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

}  // namespace

std::string FormatFixed(double value, int precision, int digits, char decimalSeparator) {
  // The report never receives these (a run faults first), but the function
  // stays total: the conventional words, never digits made up.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 2, kMaxDigits);
  digits = std::clamp(digits, 0, kMaxDigits);

  // The kept significant digits, most significant first, without trailing zeros.
  char kept[kMaxDigits + 1];
  int keptCount = 0;
  int exponent = 0;
  bool negative = false;

  if (value != 0) {
    negative = value < 0;
    const TDecimal decimal = Decompose(negative ? -value : value);
    exponent = decimal.Exponent;
    const int k = std::min(exponent + digits, precision);
    if (k >= 0) {
      std::copy(decimal.Digits, decimal.Digits + k, kept);
      keptCount = k;
      // Half away from zero: digit k+1 of 5 or more adds one unit to digit k.
      if (k < kMaxDigits && decimal.Digits[k] >= '5') {
        int i = k - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
          ++kept[i];
        } else {
          kept[0] = '1';  // carry out of the first digit
          keptCount = 1;
          ++exponent;
        }
      }
      while (keptCount > 0 && kept[keptCount - 1] == '0') --keptCount;
    }
    if (keptCount == 0) {
      negative = false;
      exponent = 0;
    }
  }

  std::string out;
  out.reserve(32);
  if (negative) out.push_back('-');

  if (exponent > precision) {
    out.push_back(kept[0]);
    if (keptCount > 1) {
      out.push_back(decimalSeparator);
      out.append(kept + 1, kept + keptCount);
    }
    out.push_back('E');
    char expText[8];
    const auto end = std::to_chars(expText, expText + sizeof expText, exponent - 1).ptr;
    const int width = digits > 4 ? 1 : digits;
    AppendZeros(out, width - static_cast<int>(end - expText));
    out.append(expText, end);
    return out;
  }

  // Fixed form: integer part, then exactly `digits` decimals.
  int next = 0;  // index of the next kept digit to write
  if (exponent <= 0) {
    out.push_back('0');
  } else {
    const int fromKept = std::min(exponent, keptCount);
    out.append(kept, kept + fromKept);
    AppendZeros(out, exponent - fromKept);
    next = fromKept;
  }
  if (digits > 0) {
    out.push_back(decimalSeparator);
    int written = 0;
    if (exponent < 0) {
      written = std::min(-exponent, digits);
      AppendZeros(out, written);
    }
    const int fromKept = std::min(digits - written, keptCount - next);
    if (fromKept > 0) {
      out.append(kept + next, kept + next + fromKept);
      written += fromKept;
    }
    AppendZeros(out, digits - written);
  }
  return out;
}

}  // namespace morvane
