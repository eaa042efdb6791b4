#pragma once
// How many random samples a differential check draws: a full million in a
// plain build, a tenth of it under the sanitizers (which run the same code
// paths some ten times slower). MORVANE_DIFFERENTIAL_COUNT overrides both.

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define MORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_SANITIZED 1
#endif
#endif

namespace morvane::exact {

inline long DifferentialCount(long plain) {
  if (const char* text = std::getenv("MORVANE_DIFFERENTIAL_COUNT")) return std::stol(text);
#ifdef MORVANE_SANITIZED
  return plain / 10;
#else
  return plain;
#endif
}

}  // namespace morvane::exact
