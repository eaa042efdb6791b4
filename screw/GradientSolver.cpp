// The channel's pressure gradient at a station of the march: the gradient
// whose flow, less the leakage, carries the march's volumetric flow.

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "screw/MarchCore.h"

namespace morvane::screw::march {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Limits of the searches: each bracket doubles from its start, the solvers
// take a bounded number of iterations.
constexpr int kGradientExpansions = 200;
constexpr std::uintmax_t kGradientIterations = 100;
constexpr int kSecantSteps = 6;

}  // namespace

// G such that f_d Q0 - f_p (Q0 - W q(G)) = Q + c_L G. The left side falls
// and the right side rises with G: one root, bracketed by doubling a step
// of the Newtonian size from G = 0 towards it.
double TMarch::SolveGradient(double depth, double temperature, double volumetricFlow, const TFactors& factors,
                             double leakageCoefficient) const {
  const double H = depth;
  const double drag = Width_ * DownSpeed_ * H / 2;
  const auto residual = [&](double G) {
    Options_.Stop.ThrowIfRequested();  // a plate of a slow melt can take long
    const TPlate plate = PlateAt(H, G, temperature);
    return factors.Drag * drag - factors.Pressure * (drag - Width_ * plate.Flow) - volumetricFlow -
           leakageCoefficient * G;
  };
  // Converged when the flows balance to 1e-14 of their size: far below what
  // the march's tolerance can see.
  const double tolerance = 1e-14 * (std::abs(volumetricFlow) + std::abs(factors.Drag * drag));

  // Secant steps from the last gradient of this march, with the last slope
  // (the Newtonian slope at first): the gradient changes little from one
  // evaluation to the next, so a few steps meet the tolerance.
  double g0 = LastGradient_;
  double f0 = residual(g0);
  if (std::abs(f0) <= tolerance) return g0;
  // The Newtonian slope -dF/dG at the channel's viscosity: the scale of every step.
  const auto newtonianSlope = [&] {
    const double eta = Melt_.Viscosity(BarrelSpeed_ / H, temperature);
    return Finite(factors.Pressure * Width_ * H * H * H / (12 * eta) + leakageCoefficient, "pressure gradient");
  };
  const double slope = LastSlope_ > 0 ? LastSlope_ : newtonianSlope();
  double g1 = Finite(g0 + f0 / slope, "pressure gradient");
  double f1 = residual(g1);
  for (int i = 0; i < kSecantSteps && std::abs(f1) > tolerance; ++i) {
    const double secant = (f0 - f1) / (g1 - g0);  // -dF/dG
    if (!std::isfinite(secant) || !(secant > 0)) break;
    LastSlope_ = secant;
    g0 = g1;
    f0 = f1;
    g1 = Finite(g1 + f1 / secant, "pressure gradient");
    f1 = residual(g1);
  }
  if (std::abs(f1) <= tolerance) return LastGradient_ = g1;

  // Otherwise bracket the root by doubling a step from there, and close the
  // bracket with TOMS 748.
  double lo = g1;
  double flo = f1;
  const double direction = f1 > 0 ? 1.0 : -1.0;
  double step = Finite(2 * std::abs(f1) / newtonianSlope(), "pressure gradient");
  double hi = Finite(g1 + direction * step, "pressure gradient");
  double fhi = residual(hi);
  for (int i = 0; (fhi > 0) == (f1 > 0) && std::abs(fhi) > tolerance; ++i) {
    if (i == kGradientExpansions) {
      throw TScrewError(TScrewErrorKind::NoSolution, "No pressure gradient carries this flow", "pressure gradient");
    }
    lo = hi;
    flo = fhi;
    step *= 2;
    hi = Finite(g1 + direction * step, "pressure gradient");
    fhi = residual(hi);
  }
  if (std::abs(fhi) <= tolerance) return LastGradient_ = hi;
  if (hi < lo) {
    std::swap(lo, hi);
    std::swap(flo, fhi);
  }
  double best = std::abs(flo) < std::abs(fhi) ? lo : hi;
  double bestResidual = std::min(std::abs(flo), std::abs(fhi));
  const auto tracked = [&](double G) {
    const double f = residual(G);
    if (std::abs(f) < bestResidual) {
      best = G;
      bestResidual = std::abs(f);
    }
    return f;
  };
  std::uintmax_t iterations = kGradientIterations;
  const auto close = [&](double a, double b) {
    return bestResidual <= tolerance || std::abs(b - a) <= 4 * kEpsilon * std::max(std::abs(a), std::abs(b));
  };
  const std::pair<double, double> root = melt::GuardNumeric(
      [&] { return boost::math::tools::toms748_solve(tracked, lo, hi, flo, fhi, close, iterations); },
      [](melt::TNumericFailure failure) {
        return NumericScrewError(failure, "No pressure gradient carries this flow", "pressure gradient");
      });
  LastGradient_ = bestResidual <= tolerance ? best : root.first + (root.second - root.first) / 2;
  return LastGradient_;
}

TPlate TMarch::PlateAt(double depth, double gradient, double temperature) const {
  if (LastPlate_.Depth == depth && LastPlate_.Gradient == gradient && LastPlate_.Temperature == temperature)
    return LastPlate_.Plate;
  // Started from the last plate solved, when there is one: the gradient
  // solve's tries and the march's stages lie close together.
  const TPlate plate = GuardedPlate([&] {
    return LastPlate_.Depth > 0 ? Melt_.PlateNear(DownSpeed_, depth, gradient, temperature, LastPlate_.Plate,
                                                  LastPlate_.Gradient, LastPlate_.Depth)
                                : Melt_.Plate(DownSpeed_, depth, gradient, temperature);
  });
  LastPlate_ = {depth, temperature, gradient, plate};
  return plate;
}

}  // namespace morvane::screw::march
