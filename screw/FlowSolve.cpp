// The mass flow of a flow condition, bracketed from the drag flow.

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>

#include "melt/NumericFailure.h"
#include "model/OutputRate.h"
#include "screw/FlowSolve.h"

namespace morvane::screw::march {
namespace {

constexpr int kFlowExpansions = 60;
constexpr int kFlowReductions = 40;
constexpr std::uintmax_t kFlowIterations = 60;
constexpr double kFlowTolerance = 1e-13;
// A feed rate within this of the most the screw takes is that rate.
constexpr double kFeedTolerance = 1e-9;

// The mass flow where `residual` (falling with the flow) is 0, bracketed
// from `start` by doubling up, to at most `most` (the feed section's
// capacity where the plug is modelled: above it no march runs), or halving
// down.
template <class Residual>
double SolveMassFlow(const Residual& residual, double start, double most = std::numeric_limits<double>::infinity()) {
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
      if (!(hi < most)) {
        throw TScrewError(TScrewErrorKind::NoSolution, "The feed conveys at most this rate", "feed capacity",
                          melt::TQuantity::MassFlow)
            .WithValue(KgPerHour(most));
      }
      lo = hi;
      flo = fhi;
      hi = std::min(2 * hi, most);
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
      // A plug that reaches the pressure stop runs far below the feed's
      // capacity: the search starts just below the capacity and falls.
      if (e.Field() == "feed pressure") return FloodCap(march) * kBelowCapacity;
      if (e.Field() != "feed capacity" || !e.Value() || !(*e.Value() > 0)) throw;
      start = std::min(start, *e.Value() / kKgPerHourPerGramPerSecond) * kBelowCapacity;
    }
  }
  return start;
}

// The discharge's residual of a march, or the plug's pressure stop where it
// reaches it (more than any die or discharge needs).
template <class F>
double UnlessPlugged(F residual) {
  try {
    return residual();
  } catch (const TScrewError& e) {
    if (e.Field() != "feed pressure") throw;
    return kFeedPressureLimit;
  }
}

// The most a search for the flow tries: just below the feed section's
// capacity where the plug is modelled, else no bound.
double MostFlow(const TMarch& march) {
  constexpr double kBelowCapacity = 1 - 1e-9;
  return march.Conveyed() ? FloodCap(march) * kBelowCapacity : std::numeric_limits<double>::infinity();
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
            return SolveMassFlow(
                [&](double m) {
                  return UnlessPlugged([&] { return run(m, false).DischargePressure - given.Pressure; });
                },
                StartFlow(march, options, run), MostFlow(march));
          },
          [&](const TGivenFeedRate& feed) {
            RequireInput(std::isfinite(feed.Output) && feed.Output > 0, "The feed rate must be above 0", "feed rate",
                         feed.Output, melt::TQuantity::MassFlow);
            return feed.Output / kKgPerHourPerGramPerSecond;
          },
          [&](const TGivenDies& dies) {
            RequireInput(static_cast<bool>(dies.PressureDrop), "The dies need their pressure drop", "dies", 0);
            return SolveMassFlow(
                [&](double m) {
                  return UnlessPlugged([&] {
                    const TScrewProfile end = run(m, false);
                    const double drop =
                        Finite(dies.PressureDrop(m / design.Density, end.DischargeTemperature), "dies' pressure drop");
                    return end.DischargePressure - options.InletPressure - drop;
                  });
                },
                StartFlow(march, options, run), MostFlow(march));
          },
      },
      condition);
}

double FloodCap(const TMarch& march) {
  constexpr int kTries = 30;
  double cap = march.FloodLimit(march.DragMassFlow());
  for (int i = 0; i < kTries; ++i) {
    const double next = march.FloodLimit(cap);
    if (std::abs(next - cap) <= 1e-13 * cap) return std::min(cap, next);
    cap = next;
  }
  return cap;
}

bool DiesTakeMore(const TScrewDesign& design, const TMarchOptions& options, const TDiesPressureDrop& drop, double cap,
                  const TRunMarch& flooded) {
  const double m = cap * (1 - kFeedTolerance);
  return UnlessPlugged([&] {
           const TScrewProfile end = flooded(m, false);
           return end.DischargePressure - options.InletPressure -
                  Finite(drop(m / design.Density, end.DischargeTemperature), "dies' pressure drop");
         }) >= 0;
}

TStarveFed StarveFeed(const TMarch& march, const TScrewDesign& design, const TMarchOptions& options,
                      const TGivenFeedRate& feed, const TRunStarved& run) {
  RequireInput(std::isfinite(feed.Output) && feed.Output > 0, "The feed rate must be above 0", "feed rate", feed.Output,
               melt::TQuantity::MassFlow);
  RequireInput(static_cast<bool>(feed.PressureDrop), "A feed rate needs the dies at the discharge", "dies", 0);
  const double massFlow = feed.Output / kKgPerHourPerGramPerSecond;
  const auto drop = [&](double m, const TScrewProfile& end) {
    return Finite(feed.PressureDrop(m / design.Density, end.DischargeTemperature), "dies' pressure drop");
  };
  // P(X) - P_in less the dies' drop falls as the filled length shortens
  // (at x_f = X the channel builds nothing) and as the rate rises.
  // A plug that reaches the feed's pressure stop builds more than any die needs.
  const auto residual = [&](double filledFrom) {
    return UnlessPlugged([&] {
      const TScrewProfile end = run(massFlow, filledFrom, false);
      return end.DischargePressure - options.InletPressure - drop(massFlow, end);
    });
  };
  TStarveFed s;
  s.MassFlow = massFlow;
  const bool pellets = march.Conveyed();
  const double inlet = pellets ? FloodCap(march) : march.FloodLimit(massFlow);
  s.Fill.FillFactor = massFlow / (pellets ? march.SolidsCapacityAt(march.DepthAtInlet()) : inlet);
  // Filled from the hopper the screw would take more than the rate: it
  // runs starved. Otherwise the rate is at most the flood-fed one, the
  // dies' flow with the channel full from the hopper, which is then found:
  // at most what the full channel drags in at the inlet with no gradient.
  const double atHopper = massFlow > inlet * (1 + kFeedTolerance) ? -1 : residual(0);
  if (!(atHopper >= 0)) {
    const auto flooded = [&](double m, bool withRows) { return run(m, 0, withRows); };
    const double dies = pellets && DiesTakeMore(design, options, feed.PressureDrop, inlet, flooded)
                            ? inlet
                            : MassFlowFor(march, design, options, TGivenDies{feed.PressureDrop}, flooded);
    const double flood = std::min(dies, inlet);
    if (massFlow > flood * (1 + kFeedTolerance)) {
      throw CannotDeliver(dies >= inlet ? pellets ? "The screw cannot deliver this feed rate: its feed section, full "
                                                    "at the hopper, conveys at most the largest output"
                                                  : "The screw cannot deliver this feed rate: its channel, full at the "
                                                    "inlet, drags in at most the largest output"
                                        : "The screw cannot deliver this feed rate through the dies: flood fed it "
                                          "delivers at most the largest output",
                          Finite(KgPerHour(flood), "output"));
    }
  }
  const double length = march.Length();
  double filledFrom = 0;  // the rate within rounding of the flood-fed one: flood fed
  if (atHopper > 0) {
    const double atDischarge = residual(length);
    if (atDischarge >= 0) {
      filledFrom = length;
    } else {
      std::uintmax_t iterations = kFlowIterations;
      const auto close = [&](double a, double b) { return std::abs(b - a) <= kFlowTolerance * length; };
      const std::pair<double, double> root = melt::GuardNumeric(
          [&] {
            return boost::math::tools::toms748_solve(residual, 0.0, length, atHopper, atDischarge, close, iterations);
          },
          [](melt::TNumericFailure failure) {
            return NumericScrewError(failure, "No filled length meets the dies", "filled length",
                                     melt::TQuantity::Length);
          });
      filledFrom = root.first + (root.second - root.first) / 2;
    }
  }
  const double most = march.MostFillBefore(massFlow, filledFrom);
  if (most > 1 + kFeedTolerance) {
    throw TScrewError(TScrewErrorKind::NoSolution,
                      "No single filled length carries this feed rate: before it fills, the channel would need to "
                      "be more than full",
                      "fill factor")
        .WithValue(most);
  }
  s.Fill.FilledFrom = filledFrom;
  return s;
}

}  // namespace morvane::screw::march
