#pragma once
// Numbers as the studies write them.
//
//   ShortestNumber(0.1)        "0.1"      the shortest text that reads back as the same double
//   ShortestNumber(1e-5)       "1e-05"
//   MessageNumber(62.5347123)  "62.5347"  six significant digits, for messages
//   Quoted("die1.radius")      "\"die1.radius\""  a name as messages show it
//   Trim("  0.2\t")            "0.2"      a field of a die's or a range's text without its blanks

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "model/NumberText.h"
namespace morvane::study {

inline std::string ShortestNumber(double value) { return ShortestText(value); }

inline std::string MessageNumber(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// The same with `decimalSeparator` for ".": MessageNumberWith(62.5347123, ',') is "62,5347".
inline std::string MessageNumberWith(double value, char decimalSeparator) {
  std::string text = MessageNumber(value);
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

using morvane::Quoted;
using morvane::Trim;

}  // namespace morvane::study
