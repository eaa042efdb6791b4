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
// so a further digit after it reached 500 breaks the rule.
//
// The value is formed at extended precision and then stored as a double:
// two roundings, each to nearest with ties to even. First the exact decimal
// number is rounded to the nearest value with a 64-bit significand (the x87
// extended format, whose range holds every text the rule lets through to
// this point), then that value is rounded to the nearest double. The two
// differ from the nearest double only for texts within a few extended ulps
// of the midpoint between two doubles:
//
//   "9007199254740993.0000000001" -> 2^53 + 1 at extended precision (the
//       tail is below half an extended ulp), a tie between two doubles,
//       so 9007199254740992 (even); the nearest double is 9007199254740994
//   "9007199254740993"            -> 9007199254740992 either way (a tie)
//   "0.1"                         -> 0.1000000000000000055511151231257827 either way
//
// A magnitude that rounds beyond the double range is rejected; one below the
// smallest subnormal reads as 0.

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

std::optional<double> ParseNumberText(std::string_view text, char decimalSeparator);

// The other way: the shortest text that reads back as the same double, with
// `decimalSeparator` for ".": 0.1 -> "0.1", 1e-5 -> "1e-05", 2.5 with ','
// -> "2,5". Every layer writes a number exactly this way.
std::string ShortestText(double value, char decimalSeparator = '.');

// A figure converted from the report's units to another system, as a
// message writes it: the shortest text of the figure rounded to 15
// significant digits, which drops the last bits a change of unit leaves
// behind (-0.7 cm is "-7" mm, not "-7.000000000000001"; -0.1 typed in Pa s
// and converted there and back is "-0.1"). Not finite: "inf", "-inf", "nan".
std::string ConvertedText(double value, char decimalSeparator = '.');

// A name as messages show it: Quoted("die1.radius") is "\"die1.radius\"".
inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// `text` without the spaces and tabs at its ends: a field of a die's or a
// range's text without its blanks.
inline std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace morvane
