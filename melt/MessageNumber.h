#pragma once
// A number as the melt's messages show it: every digit that tells the double
// apart ("%.17g"), so a value refused is the value given.
//
//   MessageNumber(-0.5)  "-0.5"      MessageNumber(0.1)  "0.10000000000000001"

#include <cstdio>
#include <string>

namespace morvane::melt {

inline std::string MessageNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace morvane::melt
