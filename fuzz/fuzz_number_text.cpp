// The number text rule under random text: never a crash, every accepted text
// gives exactly the value of the rational parse, and every rejected text
// either breaks the grammar or lies beyond the double range.
//
// Input: the first byte picks the decimal separator ('.', ',' or the byte
// itself), the rest is the text.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/NumberText.h"
#include "tests/exact/ExactNumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char separator = data[0] % 4 == 0 ? static_cast<char>(data[0]) : (data[0] % 2 == 0 ? ',' : '.');
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::optional<double> actual = morvane::ParseNumberText(text, separator);
  const std::optional<double> expected = morvane::exact::ExactParseNumberText(text, separator);
  const bool grammar = morvane::exact::CheckNumberText(text, separator).has_value();
  if (actual.has_value() != expected.has_value() ||
      (actual && std::bit_cast<std::uint64_t>(*actual) != std::bit_cast<std::uint64_t>(*expected))) {
    std::fprintf(stderr, "mismatch: separator '%c', grammar %s, parse %s %a, exact %s %a\n", separator,
                 grammar ? "accepts" : "rejects", actual ? "accepts" : "rejects", actual ? *actual : 0.0,
                 expected ? "accepts" : "rejects", expected ? *expected : 0.0);
    std::abort();
  }
  return 0;
}
