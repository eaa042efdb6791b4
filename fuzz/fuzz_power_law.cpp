// The power-law flat-plate solver under random channels: a plate speed, a
// gap, a pressure gradient, a consistency and a flow index anywhere in their
// ranges. Never a crash, a hang or an error; always a finite flow that keeps
// the closed-form limits (no gradient: V H / 2; plate at rest: the slit;
// n = 1: the Newtonian line) and lies on the right side of the drag flow.
//
// Input: five 8-byte fields, each mapped onto its range (short inputs are
// padded with zeros):
//   n in [0.05, 1.5]; H in 10^[-3, 1] cm; V in +-10^[-3, 3] cm/s (or 0);
//   m in 10^[-6, 0] kgf s^n/cm2; G in +-10^[-6, 3] kgf/cm3 (or 0).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "melt/PowerLawChannel.h"

namespace {

double Fraction(const std::uint8_t* field) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, field, sizeof bits);
  return static_cast<double>(bits >> 11) / 9007199254740992.0;  // [0, 1)
}

// 0 for the lowest sixteenth of the field, else a signed logarithmic value.
double SignedLogarithmic(double f, double lowExponent, double highExponent) {
  if (f < 1.0 / 16) return 0;
  const double g = (f - 1.0 / 16) * 16 / 15;  // [0, 1)
  const double sign = g < 0.5 ? -1.0 : 1.0;
  const double e = lowExponent + (highExponent - lowExponent) * std::fmod(2 * g, 1.0);
  return sign * std::pow(10.0, e);
}

[[noreturn]] void Fail(const char* what, double V, double H, double G, double m, double n, double got,
                       double expected) {
  std::fprintf(stderr, "%s: V=%a H=%a G=%a m=%a n=%a got %a expected %a\n", what, V, H, G, m, n, got, expected);
  std::abort();
}

bool Near(double got, double expected, double tolerance) { return std::abs(got - expected) <= tolerance; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t fields[40] = {};
  std::memcpy(fields, data, size < sizeof fields ? size : sizeof fields);
  const double n = 0.05 + 1.45 * Fraction(fields);
  const double H = std::pow(10.0, -3 + 4 * Fraction(fields + 8));
  const double V = SignedLogarithmic(Fraction(fields + 16), -3, 3);
  const double m = std::pow(10.0, -6 + 6 * Fraction(fields + 24));
  const double G = SignedLogarithmic(Fraction(fields + 32), -6, 3);

  using morvane::melt::FlatPlateFlow;
  using morvane::melt::SlitFlowPerWidth;
  using morvane::melt::SolveFlatPlateFlow;
  try {
    const morvane::melt::TFlatPlateFlow solution = SolveFlatPlateFlow(V, H, G, m, n);
    const double q = solution.Flow;
    if (!std::isfinite(q)) Fail("flow not finite", V, H, G, m, n, q, 0);
    if (solution.Iterations >= 200) Fail("root-find did not converge", V, H, G, m, n, q, 0);

    const double drag = V * H / 2;
    const double slit = G == 0 ? 0.0 : SlitFlowPerWidth(H, std::abs(G), m, n);
    const double scale = std::abs(drag) + slit;
    // The gradient holds the flow back or helps it: q is on its side of V H / 2.
    if ((G > 0 && q > drag + 1e-12 * scale) || (G < 0 && q < drag - 1e-12 * scale)) {
      Fail("flow on the wrong side of the drag flow", V, H, G, m, n, q, drag);
    }
    const double noGradient = FlatPlateFlow(V, H, 0.0, m, n);
    if (!Near(noGradient, drag, 1e-13 * std::abs(drag))) Fail("no gradient", V, H, 0, m, n, noGradient, drag);
    const double atRest = FlatPlateFlow(0.0, H, G, m, n);
    if (!Near(atRest, G > 0 ? -slit : slit, 1e-11 * slit)) Fail("plate at rest", 0, H, G, m, n, atRest, slit);
    const double newtonian = FlatPlateFlow(V, H, G, m, 1.0);
    const double pressure = H * H * H * G / (12 * m);
    if (!Near(newtonian, drag - pressure, 1e-11 * (std::abs(drag) + std::abs(pressure)))) {
      Fail("Newtonian line", V, H, G, m, 1.0, newtonian, drag - pressure);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s (V=%a H=%a G=%a m=%a n=%a)\n", e.what(), V, H, G, m, n);
    std::abort();
  }
  return 0;
}
