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

inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// `text` without the spaces and tabs at its ends.
inline std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace morvane::study
