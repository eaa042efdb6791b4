// The rheometer CSV reader under any bytes: never a crash, a hang or an
// exception. A file that reads gives only points a fit can take (finite
// shear rates and viscosities above 0, temperatures above absolute zero) on
// the lines they stand on, in order; a file that does not gives a fault on
// a line the file has, with a short cell text.
//
// Input: the file's bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <variant>

#include "design/RheometerData.h"
#include "melt/Units.h"

namespace {

[[noreturn]] void Fail(const char* what, double value) {
  std::fprintf(stderr, "%s: %.17g\n", what, value);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  try {
    const morvane::design::TRheometerRead read = morvane::design::ParseRheometerCsv(text);
    if (const auto* error = std::get_if<morvane::design::TRheometerDataError>(&read)) {
      if (error->Line > lines) Fail("a fault past the last line", static_cast<double>(error->Line));
      if (error->Text.size() > 43) Fail("a cell text too long", static_cast<double>(error->Text.size()));
      return 0;
    }
    const auto& points = std::get<morvane::design::TRheometerData>(read).Points;
    if (points.empty()) Fail("no points and no fault", 0);
    std::size_t last = 0;
    for (const morvane::design::TRheometerPoint& p : points) {
      if (!(std::isfinite(p.ShearRate) && p.ShearRate > 0)) Fail("a bad shear rate", p.ShearRate);
      if (!(std::isfinite(p.Viscosity) && p.Viscosity > 0)) Fail("a bad viscosity", p.Viscosity);
      if (!morvane::melt::AboveAbsoluteZero(p.Temperature)) Fail("a bad temperature", p.Temperature);
      if (p.Line <= last || p.Line > lines) Fail("a point's line out of order", static_cast<double>(p.Line));
      last = p.Line;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an exception: %s\n", e.what());
    std::abort();
  }
  return 0;
}
