#pragma once
// The number text rule: how an input field's text becomes a number.
//
// Accepted, in this order: blanks (the space character only), an optional
// "+" or "-", digits, optionally the decimal separator and more digits (at
// least one character of digits-and-separator in all), optionally "E" or "e"
// with an optional sign and digits, trailing blanks, the end.
//
//   " 1.5E1 " -> 15        "."     -> 0          "1e-400" -> 0
//   "1E"      -> 1         "-.5e+" -> -0.5       "1e400"  -> rejected (too large)
//   "9,0"     -> rejected with "." as separator, 9 with ","
//   ""  " "  "-"  "9.0cm"  "9.0.1"  "1 000"  "\t9"  "1e5000" -> rejected
//
// Exponent digits are taken only while the exponent's value stays below 500,
// so a further digit after it reached 500 breaks the rule. The value is the
// exact decimal number rounded to the nearest double; a magnitude beyond the
// double range is rejected, one below the smallest subnormal reads as 0.

#include <optional>
#include <string_view>

namespace morvane {

std::optional<double> ParseNumberText(std::string_view text, char decimalSeparator);

}  // namespace morvane
