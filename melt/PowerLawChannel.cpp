#include "melt/PowerLawChannel.h"

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "melt/Melt.h"
#include "melt/MessageNumber.h"
#include "melt/NumericFailure.h"

namespace morvane::melt {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// sign(t) |t|^p
double SignedPower(double t, double p) { return std::copysign(std::pow(std::abs(t), p), t); }

// ((1 + h)^p - 1) / h for h > -1 (h = -1 allowed), without cancellation: p at h = 0.
double FirstDifference(double p, double h) {
  if (h == 0) return p;
  return std::expm1(p * std::log1p(h)) / h;
}

// ((1 + h)^p - 1 - p h) / h^2 for -1 <= h <= 1: p (p - 1) / 2 at h = 0. For
// small |h| the direct form cancels; the binomial series converges fast there.
double SecondDifference(double p, double h) {
  if (std::abs(h) * (p - 1) < 0.5) {
    double term = p * (p - 1) / 2;
    double sum = term;
    for (int k = 2; k < 80; ++k) {
      term *= (p - k) / (k + 1) * h;
      sum += term;
      if (std::abs(term) <= 0.25 * kEpsilon * std::abs(sum)) break;
    }
    return sum;
  }
  return (std::expm1(p * std::log1p(h)) - p * h) / (h * h);
}

// Mean shear rate over the gap for a stress running linearly from a to b
// (in units of the stress scale): the integral of sign(t)|t|^s over [0, 1]
// with t = a + (b - a) eta, that is (|b|^(s+1) - |a|^(s+1)) / ((s + 1)(b - a)).
double MeanRate(double a, double b, double s) {
  if (a == b) return SignedPower(a, s);
  if (a < 0 && b <= 0) return -MeanRate(-a, -b, s);
  if (a <= 0 && b < 0) return -MeanRate(-a, -b, s);
  if (a > 0 && b > 0) {
    // Same sign: scale by the larger node so that h lies in (-1, 0].
    const double hi = std::max(a, b);
    const double h = (std::min(a, b) - hi) / hi;
    return std::pow(hi, s) * FirstDifference(s + 1, h) / (s + 1);
  }
  // Opposite signs (or one node at zero): no cancellation in b - a.
  return (std::pow(std::abs(b), s + 1) - std::pow(std::abs(a), s + 1)) / ((s + 1) * (b - a));
}

// Flow-weighted rate: the integral of (1 - eta) sign(t)|t|^s over [0, 1], t
// as above; the velocity profile integrated over the gap. It is the second
// divided difference of sign(t)|t|^(s+2) / ((s+1)(s+2)) at a, a, b.
double WeightedRate(double a, double b, double s) {
  const double p = s + 2;
  const double scale = (s + 1) * p;
  if (a == b) return SignedPower(a, s) / 2;
  if (a < 0 && b <= 0) return -WeightedRate(-a, -b, s);
  if (a > 0 && b >= 0 && b <= 2 * a) {
    // Same sign, nodes within a factor of two: scaled form, h in [-1, 1].
    const double h = (b - a) / a;
    return std::pow(a, s) * SecondDifference(p, h) / scale;
  }
  // Opposite signs, a node at zero, or b far beyond a: the terms do not cancel badly.
  const double d = b - a;
  const double numerator = SignedPower(b, p) - SignedPower(a, p) - d * p * std::pow(std::abs(a), p - 1);
  return numerator / (d * d) / scale;
}

void Require(bool ok, const std::string& message) {
  if (!ok) throw TMeltError(message);
}

// The messages are made only for a refusal: the solver runs in the inner
// loops of the screw's march, where formatting three numbers a call cost
// more than the solve itself.
void ValidateArguments(double plateSpeed, double gap, double pressureGradient, double consistency, double flowIndex) {
  Require(std::isfinite(plateSpeed), "The plate speed must be a finite number");
  Require(std::isfinite(pressureGradient), "The pressure gradient must be a finite number");
  if (!(std::isfinite(gap) && gap > 0)) throw TMeltError("The gap must be above 0 (got " + MessageNumber(gap) + ")");
  if (!(std::isfinite(consistency) && consistency > 0))
    throw TMeltError("The consistency must be above 0 (got " + MessageNumber(consistency) + ")");
  if (!IsFlowIndex(flowIndex)) throw TMeltError(FlowIndexRefusal("The flow index", flowIndex));
}

}  // namespace

namespace {

// Newton's method for the scaled root stress from a guess, on the exact
// slope d(mean rate)/dt0 = (|t1|^s sign(t1) - |t0|^s sign(t0)) / k, inside
// [lo, hi]; none when a step leaves the bracket or it does not settle.
std::optional<double> NewtonRootStress(double guess, double lo, double hi, double k, double s, double v) {
  constexpr int kNewtonSteps = 8;
  double t = guess;
  if (!(t > lo && t < hi)) return std::nullopt;
  for (int i = 0; i < kNewtonSteps; ++i) {
    const double error = MeanRate(t, t + k, s) - v;
    const double slope = (SignedPower(t + k, s) - SignedPower(t, s)) / k;
    if (!(slope > 0) || !std::isfinite(error)) return std::nullopt;
    const double next = t - error / slope;
    if (!(next > lo && next < hi)) return std::nullopt;
    const bool settled = std::abs(next - t) <= 4 * kEpsilon * std::max({std::abs(t), std::abs(next), 1.0});
    t = next;
    if (settled) return t;
  }
  return std::nullopt;
}

TFlatPlateFlow SolvePlate(double plateSpeed, double gap, double pressureGradient, double consistency, double flowIndex,
                          std::optional<double> rootStressGuess) {
  ValidateArguments(plateSpeed, gap, pressureGradient, consistency, flowIndex);
  const double V = plateSpeed;
  const double H = gap;
  const double G = pressureGradient;
  const double m = consistency;
  const double n = flowIndex;
  const double s = 1 / n;

  TFlatPlateFlow result;
  if (V == 0 && G == 0) return result;

  // Stress scale: the larger of the simple-shear stress of the moving plate
  // and the wall stress of the pressure flow alone, so that every stress of
  // the problem is of order one in its units. The rate scale c belongs to it.
  const double dragStress = m * std::pow(std::abs(V) / H, n);
  const double pressureStress = std::abs(G) * H / 2;
  const bool dragScaled = dragStress >= pressureStress;
  const double stressScale = dragScaled ? dragStress : pressureStress;
  const double rateScale = dragScaled ? std::abs(V) / H : std::pow(stressScale / m, s);
  Require(std::isfinite(rateScale) && rateScale > 0 && std::isfinite(stressScale) && stressScale > 0,
          "The melt's shear rate is beyond the number range for these conditions");

  const double k = G * H / stressScale;                                       // stress rise across the gap, |k| <= 2
  const double v = dragScaled ? std::copysign(1.0, V) : V / (rateScale * H);  // |v| <= 1
  const double simpleShear = SignedPower(v, n);                               // root stress with no gradient

  double rootStress = simpleShear;
  if (k != 0) {
    // The plate speed grows with the root stress; the simple-shear stress
    // shifted by the whole stress rise brackets the root on either side.
    double lo = k > 0 ? simpleShear - k : simpleShear;
    double hi = k > 0 ? simpleShear : simpleShear - k;
    const auto speedError = [&](double t0) { return MeanRate(t0, t0 + k, s) - v; };
    const std::optional<double> newton =
        rootStressGuess ? NewtonRootStress(*rootStressGuess / stressScale, lo, hi, k, s, v) : std::nullopt;
    if (newton) {
      const double flow = rateScale * H * H * WeightedRate(*newton, *newton + k, s);
      Require(std::isfinite(flow), "The melt's flow is beyond the number range for these conditions");
      result.Flow = flow;
      result.RootStress = *newton * stressScale;
      return result;
    }
    const double flo = speedError(lo);
    const double fhi = speedError(hi);
    if (flo >= 0) {
      rootStress = lo;
    } else if (fhi <= 0) {
      rootStress = hi;
    } else {
      std::uintmax_t iterations = 200;
      const auto close = [](double x, double y) {
        return std::abs(y - x) <= 4 * kEpsilon * std::max({std::abs(x), std::abs(y), 1.0});
      };
      const std::pair<double, double> bracket = GuardNumeric(
          [&] { return boost::math::tools::toms748_solve(speedError, lo, hi, flo, fhi, close, iterations); },
          [](TNumericFailure failure) {
            return TMeltError("The melt's root stress between the plates has no answer: " +
                              std::string(NumericFailureText(failure)));
          });
      rootStress = bracket.first + (bracket.second - bracket.first) / 2;
      result.Iterations = static_cast<int>(iterations);
    }
  }

  const double flow = rateScale * H * H * WeightedRate(rootStress, rootStress + k, s);
  Require(std::isfinite(flow), "The melt's flow is beyond the number range for these conditions");
  result.Flow = flow;
  result.RootStress = rootStress * stressScale;
  return result;
}

}  // namespace

TFlatPlateFlow SolveFlatPlateFlow(double plateSpeed, double gap, double pressureGradient, double consistency,
                                  double flowIndex) {
  return SolvePlate(plateSpeed, gap, pressureGradient, consistency, flowIndex, std::nullopt);
}

TFlatPlateFlow SolveFlatPlateFlow(double plateSpeed, double gap, double pressureGradient, double consistency,
                                  double flowIndex, double rootStressGuess) {
  return SolvePlate(plateSpeed, gap, pressureGradient, consistency, flowIndex, rootStressGuess);
}

double SlitFlowPerWidth(double gap, double pressureGradient, double consistency, double flowIndex) {
  ValidateArguments(0, gap, pressureGradient, consistency, flowIndex);
  const double n = flowIndex;
  const double half = gap / 2;
  const double flow = std::copysign(
      (2 * n / (2 * n + 1)) * half * half * std::pow(std::abs(pressureGradient) * half / consistency, 1 / n),
      pressureGradient);
  Require(std::isfinite(flow), "The melt's flow is beyond the number range for these conditions");
  return flow;
}

}  // namespace morvane::melt
