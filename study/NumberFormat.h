#pragma once
// Numbers as the studies write them.
//
//   ShortestNumber(0.1)        "0.1"      the shortest text that reads back as the same double
//   ShortestNumber(1e-5)       "1e-05"
//   MessageNumber(62.5347123)  "62.5347"  six significant digits, for messages
//   Quoted("die1.radius")      "\"die1.radius\""  a name as messages show it

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace morvane::study {

inline std::string ShortestNumber(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

inline std::string MessageNumber(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace morvane::study
