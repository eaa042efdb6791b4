// FormatFixed against the exact reference for any finite double, precision
// 0..20 and digits 0..20 (both clamped by FormatFixed itself).
//
// Input: 8 bytes of the double's bit pattern, then the precision byte, the
// digits byte and a byte choosing '.' or ','.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/FormatFixed.h"
#include "tests/exact/ExactDecimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[11] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  const double value = std::bit_cast<double>(bits);
  if (!std::isfinite(value)) return 0;  // the report never holds one; FormatFixed's contract is finite values
  const int precision = bytes[8] % 21;
  const int digits = bytes[9] % 21;
  const char separator = (bytes[10] & 1) != 0 ? ',' : '.';

  const std::string actual = morvane::FormatFixed(value, precision, digits, separator);
  const std::string expected = morvane::exact::ReferenceFormatFixed(value, precision, digits, separator);
  if (actual != expected) {
    std::fprintf(stderr, "FormatFixed(%a, %d, %d, '%c') = \"%s\", exact \"%s\"\n", value, precision, digits, separator,
                 actual.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
