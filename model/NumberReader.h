#pragma once
// The number reader: how every number beyond the report's nine inputs is
// read from a text, in the command line's options and in the window's
// fields alike (the nine keep the number text rule, NumberText.h).
//
// Accepted, the whole text and nothing else: an optional "+" or "-", digits
// with an optional decimal separator and more digits (a digit on at least
// one side of it), optionally "e" or "E" with an optional sign and at least
// one digit. The value is the double nearest the decimal number (ties to
// even); a text whose value lies beyond the double range, or rounds to 0
// from a value that is not 0, is refused.
//
//   "1.5e3" -> 1500      "+5" -> 5       "5." -> 5        ".5" -> 0.5
//   "-0"    -> -0        "1E-3" -> 0.001 "2,5" -> 2.5 with "," as separator
//   ""                    -> Empty
//   " 5"  "5 "  "1 000"   -> Blank
//   "nan"  "-Inf"         -> NotFinite
//   "1e"  "1e+"  "."  "0x10"  "5..1"  "1,5" (separator ".")  -> NotNumber
//   "1e400"  "1e-400"     -> OutOfRange
//
// Digits are the ASCII digits only, blanks any ASCII space or control
// character.

#include <optional>
#include <string_view>

namespace morvane {

enum class TNumberFault {
  Empty,       // no text at all
  Blank,       // a blank in or around the number
  NotFinite,   // "nan", "inf" or "infinity" (any case, signed or not)
  NotNumber,   // anything else the rule refuses
  OutOfRange,  // beyond the range of a double
};

// The number a text holds, or why it holds none.
struct TNumberReading {
  double Value = 0;
  std::optional<TNumberFault> Fault;

  explicit operator bool() const { return !Fault; }
};

TNumberReading ReadNumber(std::string_view text, char decimalSeparator = '.');

// The refusal as the end of a sentence about the text: "is empty", "has a
// blank in it", "is not a finite number", "is not a number", "is out of the
// range of a number".
std::string_view NumberFaultText(TNumberFault fault);

}  // namespace morvane
