#pragma once
// The root of an increasing function on [0, inf), for the melt layer's
// inversions (a flow curve, a die's flow): bracketed from a guess by steps
// that square, narrowed in the logarithms while the bracket is wide, then
// closed by TOMS 748 to a relative 2^-51. Internal to melt/.

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "melt/Melt.h"
#include "melt/NumericFailure.h"

namespace morvane::melt::detail {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
inline constexpr double kLargest = std::numeric_limits<double>::max();
inline constexpr double kSmallest = std::numeric_limits<double>::min();

// First bracketing step, as a factor: without a good guess, and with one.
// Each further step squares the last (up to kLargestStep), so a root many
// decades away is bracketed in a few dozen evaluations at most.
inline constexpr double kColdStep = 2;
inline constexpr double kWarmStep = 1.0625;
inline constexpr double kLargestStep = 1e16;
// A bracket wider than this ratio is narrowed in the logarithms first.
inline constexpr double kWideRatio = 1.5;
// Bracket ratio at which the logarithmic stage hands over (about 1e-6).
inline constexpr double kLogTolerance = 0x1p-20;
inline constexpr std::uintmax_t kMaxIterations = 200;
// log f where f is 0 (an underflow): far below any logarithm of a double.
inline constexpr double kLogFloor = -1e4;

// The midpoint of a bracket without overflow.
inline double Middle(double a, double b) { return a + (b - a) / 2; }

// Root of an increasing function f on [0, inf) with f(0) = 0 at `target`
// > 0: a bracket grown from `guess` by steps that square, narrowed in the
// logarithms while it is wide (a power law is a straight line there), then
// TOMS 748 in the value itself to a relative 2^-51. `what()` names the
// unknown for the error when it passes the number range or the root finder
// fails (made only then: the solve runs for every node of a quadrature).
template <class F, class W>
double SolveIncreasing(F f, double target, double guess, double step, W what) {
  const auto bracket = [&](double x, double firstStep, double& lo, double& hi, double& flo, double& fhi) {
    double factor = firstStep;
    const double fx = f(x);
    if (fx <= target) {
      lo = x;
      flo = fx;
      if (fx == target) {
        hi = x;
        fhi = fx;
        return;
      }
      for (;;) {
        hi = lo * factor;
        if (!(hi <= kLargest)) throw TMeltError(what() + " is beyond the number range");
        fhi = f(hi);
        if (fhi >= target) return;
        lo = hi;
        flo = fhi;
        factor = std::min(factor * factor, kLargestStep);
      }
    }
    hi = x;
    fhi = fx;
    for (;;) {
      lo = hi / factor;
      if (lo < kSmallest) {
        lo = 0;
        flo = 0;
        return;
      }
      flo = f(lo);
      if (flo <= target) return;
      hi = lo;
      fhi = flo;
      factor = std::min(factor * factor, kLargestStep);
    }
  };

  const auto failed = [&](TNumericFailure failure) {
    return TMeltError(what() + " has no answer: " + std::string(NumericFailureText(failure)));
  };
  double lo = 0, hi = 0, flo = 0, fhi = 0;
  bracket(guess, step, lo, hi, flo, fhi);
  if (flo == target) return lo;
  if (fhi == target) return hi;

  if (lo > 0 && hi / lo > kWideRatio) {
    // Narrow in u = log x, with the values at the ends taken as they are.
    const double logTarget = std::log(target);
    const auto logF = [&](double u) {
      const double value = f(std::exp(u));
      return value > 0 ? std::log(value) - logTarget : kLogFloor;
    };
    std::uintmax_t iterations = kMaxIterations;
    const auto close = [](double a, double b) { return std::abs(b - a) <= kLogTolerance; };
    const double flogLo = flo > 0 ? std::log(flo) - logTarget : kLogFloor;
    const std::pair<double, double> logBracket = GuardNumeric(
        [&] {
          return boost::math::tools::toms748_solve(logF, std::log(lo), std::log(hi), flogLo, std::log(fhi) - logTarget,
                                                   close, iterations);
        },
        failed);
    // A fresh bracket in x around the logarithmic root.
    bracket(std::exp(Middle(logBracket.first, logBracket.second)), 1 + 2 * kLogTolerance, lo, hi, flo, fhi);
    if (flo == target) return lo;
    if (fhi == target) return hi;
  }

  std::uintmax_t iterations = kMaxIterations;
  const auto close = [](double a, double b) {
    return std::abs(b - a) <= 4 * kEpsilon * std::max(std::abs(a), std::abs(b));
  };
  const auto error = [&](double x) { return f(x) - target; };
  const std::pair<double, double> root = GuardNumeric(
      [&] { return boost::math::tools::toms748_solve(error, lo, hi, flo - target, fhi - target, close, iterations); },
      failed);
  return Middle(root.first, root.second);
}

}  // namespace morvane::melt::detail
