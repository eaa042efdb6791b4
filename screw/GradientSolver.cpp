// The channel's pressure gradient at a station of the march: the gradient
// whose flow, less the leakage, carries the march's volumetric flow.

#include "screw/GradientSolver.h"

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

TGradientSolver::TGradientSolver(const TChannelMelt& melt, double width, double barrelSpeed, double downSpeed,
                                 TStopToken stop)
    : Melt_(melt), Width_(width), BarrelSpeed_(barrelSpeed), DownSpeed_(downSpeed), Stop_(stop) {}

// Secant steps from the start, then (where they do not converge) a bracket
// doubled from there, closed by TOMS 748.
double TGradientSolver::Solve(TGradientStart& start, double depth, double temperature, double volumetricFlow,
                              const TFactors& factors, double leakageCoefficient) const {
  const double H = depth;
  const double drag = Width_ * DownSpeed_ * H / 2;
  const auto residual = [&](double G) {
    Stop_.ThrowIfRequested();  // a plate of a slow melt can take long
    const TPlate plate = Plate(start, H, G, temperature);
    return factors.Drag * drag - factors.Pressure * (drag - Width_ * plate.Flow) - volumetricFlow -
           leakageCoefficient * G;
  };
  // Converged when the flows balance to 1e-14 of their size: far below what
  // the march's tolerance can see.
  const double tolerance = 1e-14 * (std::abs(volumetricFlow) + std::abs(factors.Drag * drag));

  // Secant steps from the start's gradient, with its slope (the Newtonian
  // slope at first): the gradient changes little from one evaluation to the
  // next, so a few steps meet the tolerance.
  double g0 = start.Gradient;
  double f0 = residual(g0);
  if (std::abs(f0) <= tolerance) return g0;
  // The Newtonian slope -dF/dG at the channel's viscosity: the scale of every step.
  const auto newtonianSlope = [&] {
    const double eta = Melt_.Viscosity(BarrelSpeed_ / H, temperature);
    return Finite(factors.Pressure * Width_ * H * H * H / (12 * eta) + leakageCoefficient, "pressure gradient");
  };
  const double slope = start.Slope > 0 ? start.Slope : newtonianSlope();
  double g1 = Finite(g0 + f0 / slope, "pressure gradient");
  double f1 = residual(g1);
  for (int i = 0; i < kSecantSteps && std::abs(f1) > tolerance; ++i) {
    const double secant = (f0 - f1) / (g1 - g0);  // -dF/dG
    if (!std::isfinite(secant) || !(secant > 0)) break;
    start.Slope = secant;
    g0 = g1;
    f0 = f1;
    g1 = Finite(g1 + f1 / secant, "pressure gradient");
    f1 = residual(g1);
  }
  if (std::abs(f1) <= tolerance) return start.Gradient = g1;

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
  if (std::abs(fhi) <= tolerance) return start.Gradient = hi;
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
  start.Gradient = bestResidual <= tolerance ? best : root.first + (root.second - root.first) / 2;
  return start.Gradient;
}

TPlate TGradientSolver::Plate(TGradientStart& start, double depth, double gradient, double temperature) const {
  TGradientStart::TPlateAt& last = start.Plate;
  if (last.Depth == depth && last.Gradient == gradient && last.Temperature == temperature) return last.Plate;
  // Started from the last plate solved, when there is one: the gradient
  // solve's tries and the march's stages lie close together.
  const TPlate plate = GuardedPlate([&] {
    return last.Depth > 0
               ? Melt_.PlateNear(DownSpeed_, depth, gradient, temperature, last.Plate, last.Gradient, last.Depth)
               : Melt_.Plate(DownSpeed_, depth, gradient, temperature);
  });
  last = {depth, temperature, gradient, plate};
  return plate;
}

}  // namespace morvane::screw::march
