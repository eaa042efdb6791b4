// The mass flow of a flow condition, bracketed from the drag flow.

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <utility>
#include <variant>

#include "model/OutputRate.h"
#include "screw/FlowSolve.h"

namespace morvane::screw::march {
namespace {

constexpr int kFlowExpansions = 60;
constexpr int kFlowReductions = 40;
constexpr std::uintmax_t kFlowIterations = 60;
constexpr double kFlowTolerance = 1e-13;

// The mass flow where `residual` (falling with the flow) is 0, bracketed
// from `start` by doubling up or halving down.
template <class Residual>
double SolveMassFlow(const Residual& residual, double start) {
  double lo = start;
  double hi = start;
  double flo = residual(start);
  double fhi = flo;
  if (flo == 0) return start;
  if (flo > 0) {
    for (int i = 0; fhi > 0; ++i) {
      if (i == kFlowExpansions) {
        throw TScrewError(TScrewErrorKind::NoSolution, "No output of this screw meets the condition", "output");
      }
      lo = hi;
      flo = fhi;
      hi = 2 * hi;
      fhi = residual(hi);
    }
  } else {
    for (int i = 0; flo < 0; ++i) {
      if (i == kFlowReductions) {
        throw TScrewError(TScrewErrorKind::NoSolution, "The screw does not build this pressure at any output above 0",
                          "output");
      }
      hi = lo;
      fhi = flo;
      lo = lo / 2;
      flo = residual(lo);
    }
  }
  if (flo == 0) return lo;
  if (fhi == 0) return hi;
  std::uintmax_t iterations = kFlowIterations;
  const auto close = [](double a, double b) { return std::abs(b - a) <= kFlowTolerance * std::max(a, b); };
  const std::pair<double, double> root = melt::GuardNumeric(
      [&] { return boost::math::tools::toms748_solve(residual, lo, hi, flo, fhi, close, iterations); },
      [](melt::TNumericFailure failure) {
        return NumericScrewError(failure, "No output of this screw meets the condition", "output");
      });
  return root.first + (root.second - root.first) / 2;
}

// Where the search starts: the drag flow, or below the feed section's
// capacity where the plug cannot convey it. The capacity falls with the
// flow's delay zone (a longer one reaches a shallower depth), so a start
// the plug refuses moves to the capacity it names, a few times at most.
double StartFlow(const TMarch& march, const TMarchOptions& options, const TRunMarch& run) {
  constexpr int kCapacityTries = 8;
  constexpr double kBelowCapacity = 1 - 1e-9;
  double start = march.DragMassFlow();
  if (!options.Melting || !options.Melting->Conveying) return start;
  for (int i = 0; i < kCapacityTries; ++i) {
    try {
      run(start, false);
      return start;
    } catch (const TScrewError& e) {
      if (e.Field() != "feed capacity" || !e.Value() || !(*e.Value() > 0)) throw;
      start = std::min(start, *e.Value() / kKgPerHourPerGramPerSecond) * kBelowCapacity;
    }
  }
  return start;
}

template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

}  // namespace

double MassFlowFor(const TMarch& march, const TScrewDesign& design, const TMarchOptions& options,
                   const TFlowCondition& condition, const TRunMarch& run) {
  return std::visit(
      TOverloaded{
          [&](const TGivenOutput& given) {
            RequireInput(std::isfinite(given.Output) && given.Output > 0, "The output must be above 0", "output",
                         given.Output);
            return given.Output / kKgPerHourPerGramPerSecond;
          },
          [&](const TGivenDischargePressure& given) {
            RequireInput(std::isfinite(given.Pressure), "The discharge pressure must be a finite number",
                         "discharge pressure", given.Pressure);
            return SolveMassFlow([&](double m) { return run(m, false).DischargePressure - given.Pressure; },
                                 StartFlow(march, options, run));
          },
          [&](const TGivenDies& dies) {
            RequireInput(static_cast<bool>(dies.PressureDrop), "The dies need their pressure drop", "dies", 0);
            return SolveMassFlow(
                [&](double m) {
                  const TScrewProfile end = run(m, false);
                  const double drop =
                      Finite(dies.PressureDrop(m / design.Density, end.DischargeTemperature), "dies' pressure drop");
                  return end.DischargePressure - options.InletPressure - drop;
                },
                StartFlow(march, options, run));
          },
      },
      condition);
}

}  // namespace morvane::screw::march
