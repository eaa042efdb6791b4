#include "model/ShapeFactors.h"

#include <cmath>
#include <limits>

namespace morvane {
namespace {

constexpr double kHalfPi = 1.5707963267948966;          // pi / 2
constexpr double kDragScale = 0.51602455093119183;      // 16 / pi^3
constexpr double kPressureScale = 0.62741061946625001;  // 192 / pi^5
constexpr double kLambda3 = 1.0517997902646450;         // sum_{i odd} 1 / i^3 = 7 zeta(3) / 8
constexpr double kLambda5 = 1.0045237627951396;         // sum_{i odd} 1 / i^5 = 31 zeta(5) / 32

// sum_{i odd} tanh(i x) / i^p for x >= pi/2, as lambda(p) minus the remainder
// sum_{i odd} (1 - tanh(i x)) / i^p. Each remainder term is at most
// 2 exp(-2 i x) / i^p, so the terms after i are bounded by a geometric series
// with ratio exp(-4 x); the sum stops once that bound is below a quarter of an
// ulp of the result.
double OddTanhSum(double x, double lambda, int p) {
  double remainder = 0;
  const double ratio = std::exp(-4 * x);
  for (int i = 1;; i += 2) {
    const double q = std::exp(-2 * i * x);
    const double power = p == 3 ? double(i) * i * i : double(i) * i * i * i * i;
    remainder += (2 * q / (1 + q)) / power;
    const double next = i + 2.0;
    const double tailBound = 2 * std::exp(-2 * next * x) / (std::pow(next, p) * (1 - ratio));
    if (tailBound <= 0x1p-56 * (lambda - remainder) || q == 0) break;
  }
  return lambda - remainder;
}

bool Usable(double r) { return r > 0; }  // false for NaN too

}  // namespace

double ExactDragShapeFactor(double r) {
  if (!Usable(r)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(r)) return 0;
  // For r >= 1 the series converges fast as written; for r < 1 use
  // Fd(r) = 1 - Fd(1/r), with 1/r kept unrounded inside the sum.
  if (r >= 1) return kDragScale / r * OddTanhSum(kHalfPi * r, kLambda3, 3);
  return 1 - kDragScale * r * OddTanhSum(kHalfPi / r, kLambda3, 3);
}

double ExactPressureShapeFactor(double r) {
  if (!Usable(r)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(r)) return 0;
  // For r <= 1 the series converges fast as written; for r > 1 use
  // Fp(r) = Fp(1/r) / r^2, which also avoids the cancellation 1 - (~1) of
  // deep, narrow channels.
  if (r <= 1) return 1 - kPressureScale * r * OddTanhSum(kHalfPi / r, kLambda5, 5);
  const double inverse = 1 - (kPressureScale / r) * OddTanhSum(kHalfPi * r, kLambda5, 5);
  return inverse / r / r;
}

}  // namespace morvane
