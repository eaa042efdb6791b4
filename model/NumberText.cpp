#include "model/NumberText.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace morvane {
namespace {

constexpr int kExponentCap = 500;

static_assert(std::numeric_limits<long double>::digits == 64, "the rule forms values with a 64-bit significand");

// The largest double plus half its last place: the smallest extended value
// that rounds (to even) to infinity, exact in the extended format.
constexpr long double kDoubleOverflow = static_cast<long double>(std::numeric_limits<double>::max()) + 0x1p970L;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ParseNumberText(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Significant digits without leading zeros; fraction digits shift the exponent.
  std::string digits;
  long fractionDigits = 0;
  bool tookMantissa = false;
  for (; i < n && IsDigit(text[i]); ++i) {
    tookMantissa = true;
    if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
  }
  if (i < n && text[i] == decimalSeparator) {
    tookMantissa = true;
    for (++i; i < n && IsDigit(text[i]); ++i) {
      if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
      ++fractionDigits;
    }
  }
  if (!tookMantissa) return std::nullopt;

  long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    for (; i < n && IsDigit(text[i]) && exponent < kExponentCap; ++i) exponent = exponent * 10 + (text[i] - '0');
    if (negativeExponent) exponent = -exponent;
  }

  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;

  if (digits.empty()) return negative ? -0.0 : 0.0;

  // Decimal exponent of the leading digit: the value lies in [10^lead, 10^(lead+1)).
  const long scale = exponent - fractionDigits;
  const long lead = scale + static_cast<long>(digits.size()) - 1;
  double magnitude = 0.0;
  if (lead > 308) return std::nullopt;  // beyond the double range
  if (lead >= -325) {
    // The correctly rounded conversion of the C++ library to the extended
    // format: the first of the two roundings. Every value here lies well
    // inside the extended range, so it is a normal extended number.
    std::string canonical = digits;
    canonical.push_back('e');
    canonical += std::to_string(scale);
    long double extended = 0.0L;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), extended);
    if (end != canonical.data() + canonical.size() || ec != std::errc{}) return std::nullopt;
    // The second rounding, to the double. From here on a value rounds to
    // infinity; it is rejected before the store, which would raise the
    // overflow flag.
    if (extended >= kDoubleOverflow) return std::nullopt;
    magnitude = static_cast<double>(extended);
  }
  return negative ? -magnitude : magnitude;
}

std::string ShortestText(double value, char decimalSeparator) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (decimalSeparator != '.') {
    for (char& c : text)
      if (c == '.') c = decimalSeparator;
  }
  return text;
}

std::string ConvertedText(double value, char decimalSeparator) {
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  double rounded = value;
  std::from_chars(buffer, written.ptr, rounded);
  return ShortestText(rounded, decimalSeparator);
}

}  // namespace morvane
