#pragma once
// FormatFixed: a double as the report writes it.
//
// At most `precision` significant digits (clamped to 2..18) and exactly
// `digits` decimal places (at most 18), rounded half away from zero on the
// exact decimal expansion of the stored double. When the integer part needs
// more digits than `precision`, the scientific form is written instead, its
// exponent zero-filled to at least `digits` digits (one digit when `digits`
// is above 4). A value that rounds to zero loses its sign. Infinities and
// NaN, which no report holds, come out as "INF", "-INF" and "NAN".
//
//   (9, 5, 2)            -> "9.00"       (1234.567, 5, 2) -> "1234.60"
//   (99999.7, 5, 2)      -> "1E05"       (123456.7, 5, 2) -> "1.2346E05"
//   (15000000000, 9, 3)  -> "1.5E010"    (0.125, 8, 2)    -> "0.13"
//   (2.675, 8, 2)        -> "2.67"       (-0.00004, 6, 4) -> "0.0000"

#include <string>

namespace morvane {

std::string FormatFixed(double value, int precision, int digits, char decimalSeparator = '.');

}  // namespace morvane
