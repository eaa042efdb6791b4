#include "study/GoalSeek.h"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <numeric>
#include <vector>

#include "model/Evaluation.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"
#include "study/NumberFormat.h"
#include "study/OperatingPoint.h"
#include "study/ProfileFigureRows.h"

namespace morvane::study {

const std::array<TSeekTargetInfo, 12> kSeekTargets = {{
    {TSeekTarget::Output, "output", "", melt::TQuantity::MassFlow, "kg/hr", "Output (1)"},
    {TSeekTarget::MeanOutput, "mean-output", "", melt::TQuantity::MassFlow, "kg/hr", "Output (2)"},
    {TSeekTarget::OperatingPressure, "operating-pressure", kPointFigures[0].Column, melt::TQuantity::Pressure,
     "kgf/cm2", "with dies, barrel basis"},
    {TSeekTarget::OperatingOutput, "operating-output", kPointFigures[2].Column, melt::TQuantity::MassFlow, "kg/hr",
     "with dies, barrel basis"},
    {TSeekTarget::Wats, "wats", "Wats", std::nullopt, "", "the report's WATS"},
    {TSeekTarget::DischargeTemperature, ProfileFigureInfo(TProfileFigure::DischargeTemperature).Name,
     ProfileFigureInfo(TProfileFigure::DischargeTemperature).Column, melt::TQuantity::Temperature, "degC",
     "along the screw's zones"},
    {TSeekTarget::DischargePressure, ProfileFigureInfo(TProfileFigure::DischargePressure).Name,
     ProfileFigureInfo(TProfileFigure::DischargePressure).Column, melt::TQuantity::Pressure, "kgf/cm2",
     "along the screw's zones"},
    {TSeekTarget::PeakTemperature, ProfileFigureInfo(TProfileFigure::PeakTemperature).Name,
     ProfileFigureInfo(TProfileFigure::PeakTemperature).Column, melt::TQuantity::Temperature, "degC",
     "along the screw's zones"},
    {TSeekTarget::ProfileOutput, "profile-output", ProfileFigureInfo(TProfileFigure::Output).Column,
     melt::TQuantity::MassFlow, "kg/hr", "along the screw's zones"},
    {TSeekTarget::MeltingLength, "melting-length", kMeltingColumns[0].Column, std::nullopt, "turns",
     "with melting: turns from where melting starts to where it ends"},
    {TSeekTarget::SolidFractionAtDischarge, "solid-fraction-at-discharge", kMeltingColumns[2].Column, std::nullopt, "",
     "with melting: X/W"},
    {TSeekTarget::FeedCapacity, ProfileFigureInfo(TProfileFigure::FeedCapacity).Name,
     ProfileFigureInfo(TProfileFigure::FeedCapacity).Column, melt::TQuantity::MassFlow, "kg/hr",
     "with pellets and both friction coefficients: the most the feed section conveys"},
}};
namespace {

// Intervals of the scan that looks for a change of sign (or the best point).
constexpr int kScanIntervals = 64;
constexpr std::uintmax_t kMaxIterations = 200;

// The scan is geometric when the range is positive and spans this ratio.
constexpr double kGeometricRatio = 10;

// A root meets the target within this fraction of the quantity's change
// across its bracket; a sign change that misses it by more is a jump.
constexpr double kMetFraction = 1e-6;

// Bisections over the doubles end within 64 steps; this only bounds them.
constexpr int kMaxBisections = 100;

// The evaluation up to `stages`, or its fault as a study error.
TEvaluation Evaluated(const TStudyDesign& design, int stages) {
  TEvaluation e = EvaluateDesign(design.Inputs);
  if (e.StagesDone < stages)
    throw TStudyError(e.Fault ? std::string(e.Fault->what()) : std::string("The design could not be evaluated."));
  return e;
}

// The output of a melt beyond the report's at the entered pressure
// difference, as the analysis gives it: the melt's channel flow (barrel basis
// with the shape factors, or the mean diameter without) less the leakage.
double MeltOutput(const TStudyDesign& design, bool mean) {
  try {
    const melt::TMeltScrew screw(design.Inputs, design.Melt);
    const TCalcData& d = screw.Evaluation().Data;
    const double pressure = d.PressureDifference;
    const double flow = mean ? screw.MeanFlow(pressure) : screw.Flow(pressure);
    return static_cast<double>(OutputRateExtended(flow, d.Density));
  } catch (const melt::TMeltError& e) {
    throw TStudyError(e.what());
  } catch (const TFloatFault& e) {
    throw TStudyError(e.what());
  }
}

TCustomQuantity Custom(TSeekTarget quantity, TStopToken stop) {
  return {[quantity, stop](const TStudyDesign& d) { return SeekTargetValue(d, quantity, stop); },
          std::string(SeekTargetName(quantity)), std::string(SeekTargetUnit(quantity))};
}

// The quantity at one value of the variable; nothing where the design has none.
struct TSample {
  double X = 0;
  std::optional<double> Q;
};

class TProbe {
 public:
  TProbe(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity, TStopToken stop)
      : Design_(design), Variable_(variable), Quantity_(quantity), Stop_(stop) {}

  TSample operator()(double x) {
    Stop_.ThrowIfRequested();
    TStudyDesign d = Design_;
    try {
      SetVariable(d, Variable_, x);
      const double q = Quantity_.Of(d);
      if (!std::isfinite(q)) throw TStudyError(Quantity_.Name + " is not a finite number.");
      return {x, q};
    } catch (const TStudyError& error) {
      if (FirstError_.empty()) FirstError_ = error.what();
      return {x, std::nullopt};
    }
  }

  const std::string& FirstError() const { return FirstError_; }

 private:
  const TStudyDesign& Design_;
  const TVariable& Variable_;
  const TCustomQuantity& Quantity_;
  TStopToken Stop_;
  std::string FirstError_;
};

// The values of the scan, both ends exact. A range wider than the largest
// double (-1e308 to 1e308) is divided without forming its width.
std::vector<double> ScanPoints(double lo, double hi) {
  std::vector<double> xs(kScanIntervals + 1);
  const bool geometric = lo > 0 && hi / lo >= kGeometricRatio;
  const double width = hi - lo;
  for (int i = 0; i <= kScanIntervals; ++i) {
    const double f = static_cast<double>(i) / kScanIntervals;
    if (geometric)
      xs[i] = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * f);
    else
      xs[i] = std::isfinite(width) ? lo + width * f : lo * (1 - f) + hi * f;
  }
  xs.front() = lo;
  xs.back() = hi;
  return xs;
}

std::pair<double, double> CheckedRange(const TStudyDesign& design, const TVariable& variable, double from, double to) {
  GetVariable(design, variable);  // a die the design does not have is an error, not "no solution"
  if (!std::isfinite(from) || !std::isfinite(to))
    throw TStudyError("The range of " + VariableName(variable) + " must be finite (from " + MessageNumber(from) +
                      " to " + MessageNumber(to) + ").");
  return {std::min(from, to), std::max(from, to)};
}

// Brent's method on `cost` over [a, b] (a minimum); points where the design has
// no quantity cost the most. Nothing where the interval's sum or width
// overflows (Brent's midpoint and steps would): the scan's point stands.
template <class TCost>
std::optional<double> BrentMinimum(TCost cost, double a, double b) {
  if (!std::isfinite(a + b) || !std::isfinite(b - a)) return std::nullopt;
  std::uintmax_t iterations = kMaxIterations;
  return boost::math::tools::brent_find_minima(cost, a, b, std::numeric_limits<double>::digits / 2, iterations).first;
}

// The doubles in their order as integers: neighbouring doubles are
// neighbouring integers, -0 and +0 are both 0.
std::int64_t OrderKey(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

double FromOrderKey(std::int64_t key) { return key < 0 ? -std::bit_cast<double>(-key) : std::bit_cast<double>(key); }

// The double halfway between a and b in the order of the doubles, as many of
// them below it as above: a bisection by it ends within 64 steps over any
// range (0 to 1e200, -1e308 to 1e308) and never overflows.
double OrderMidpoint(double a, double b) { return FromOrderKey(std::midpoint(OrderKey(a), OrderKey(b))); }

// A point where the quantity crosses the target, and whether it meets it
// there (a jump across it otherwise).
struct TCrossing {
  TSample Point;
  bool Met = false;
};

// Closes in on the target between samples of the variable.
class TRootFinder {
 public:
  TRootFinder(TProbe& probe, double target) : Probe_(probe), Target_(target) {}

  // Between two neighbours of the scan, either of which may have no value.
  // From a gap toward a value the interval is narrowed by bisection over the
  // doubles until a value across the target brackets a root, or none does.
  std::optional<TCrossing> Between(const TSample& a, const TSample& b) {
    if (a.Q && b.Q) return Below(a) == Below(b) ? std::nullopt : Cross(a, b);
    if (!a.Q && !b.Q) return std::nullopt;
    TSample gap = a.Q ? b : a;
    TSample value = a.Q ? a : b;
    for (int i = 0; i < kMaxBisections; ++i) {
      const double m = OrderMidpoint(gap.X, value.X);
      if (m == gap.X || m == value.X) break;
      const TSample s = Probe_(m);
      if (!s.Q)
        gap = s;
      else if (*s.Q == Target_)
        return TCrossing{s, true};
      else if (Below(s) != Below(value))
        return Cross(s, value);
      else
        value = s;
    }
    return std::nullopt;
  }

  // A root between a and b, both with values on either side of the target:
  // TOMS 748, and where it fails (a gap inside, an overflow in its
  // interpolation over a vast bracket, no convergence) bisection over the
  // doubles between. Nothing where a gap lies inside.
  std::optional<TCrossing> Cross(TSample a, TSample b) {
    if (a.X > b.X) std::swap(a, b);
    // A continuous quantity is met to a rounding error; one that jumps
    // across the target (a fault region between two scan points) is not.
    const double step = std::max(std::abs(*a.Q - Target_), std::abs(*b.Q - Target_));
    const auto crossing = [&](const TSample& s) {
      return TCrossing{s, std::abs(*s.Q - Target_) <= kMetFraction * step};
    };
    const auto residual = [&](double x) {
      if (!std::isfinite(x)) throw TStudyError("no value");
      const TSample s = Probe_(x);
      if (!s.Q) throw TStudyError("no value");
      return *s.Q - Target_;
    };
    try {
      std::uintmax_t iterations = kMaxIterations;
      const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
          residual, a.X, b.X, *a.Q - Target_, *b.Q - Target_,
          boost::math::tools::eps_tolerance<double>(std::numeric_limits<double>::digits - 3), iterations);
      const TSample first = Probe_(bracket.first);
      const TSample second = Probe_(bracket.second);
      const TSample& root =
          (second.Q && (!first.Q || std::abs(*second.Q - Target_) < std::abs(*first.Q - Target_))) ? second : first;
      if (root.Q) {
        const TCrossing c = crossing(root);
        if (c.Met || iterations < kMaxIterations) return c;
      }
      // It stopped short: go on from its bracket when that still holds the crossing.
      if (first.Q && second.Q && Below(first) != Below(second)) {
        a = first;
        b = second;
      }
    } catch (const TStopped&) {
      throw;
    } catch (const std::exception&) {  // a gap or an overflow on its way: bisect the whole bracket
    }
    for (int i = 0; i < kMaxBisections; ++i) {
      const double m = OrderMidpoint(a.X, b.X);
      if (m == a.X || m == b.X) break;
      const TSample s = Probe_(m);
      if (!s.Q) return std::nullopt;  // a gap inside the bracket
      if (*s.Q == Target_) return crossing(s);
      (Below(s) == Below(a) ? a : b) = s;
    }
    return crossing(std::abs(*b.Q - Target_) < std::abs(*a.Q - Target_) ? b : a);
  }

 private:
  bool Below(const TSample& s) const { return *s.Q < Target_; }

  TProbe& Probe_;
  double Target_;
};

TSeekResult Answer(TSeekOutcome outcome, double value, double achieved, double from, double to) {
  TSeekResult r;
  r.Found = outcome == TSeekOutcome::Solved || outcome == TSeekOutcome::Maximum;
  r.Outcome = outcome;
  r.Value = value;
  r.Achieved = achieved;
  r.From = from;
  r.To = to;
  return r;
}

}  // namespace

std::optional<TSeekTarget> SeekTargetByName(std::string_view name) {
  for (const TSeekTargetInfo& q : kSeekTargets)
    if (q.Name == name || (!q.Column.empty() && q.Column == name)) return q.Id;
  return std::nullopt;
}

const TSeekTargetInfo& SeekTargetInfo(TSeekTarget quantity) { return kSeekTargets[static_cast<std::size_t>(quantity)]; }

std::string_view SeekTargetName(TSeekTarget quantity) { return SeekTargetInfo(quantity).Name; }

std::string_view SeekTargetUnit(TSeekTarget quantity) { return SeekTargetInfo(quantity).Unit; }

double SeekTargetValue(const TStudyDesign& design, TSeekTarget quantity, TStopToken stop) {
  RequireScrew(design.Inputs);  // a design that is no screw is a gap in the scan
  const bool meltOutput =
      (quantity == TSeekTarget::Output || quantity == TSeekTarget::MeanOutput) && !design.Melt.IsReportModel();
  if (meltOutput) return MeltOutput(design, quantity == TSeekTarget::MeanOutput);
  switch (quantity) {
    case TSeekTarget::Output:
      return Evaluated(design, 1).Data.Output;
    case TSeekTarget::MeanOutput:
      return Evaluated(design, 2).Data.MeanOutput;
    case TSeekTarget::Wats:
      return Evaluated(design, kStageCount).Data.Wats;
    case TSeekTarget::OperatingPressure:
      return OperatingPoint(design).Barrel.Pressure;
    case TSeekTarget::OperatingOutput:
      return OperatingPoint(design).Barrel.Output;
    case TSeekTarget::DischargeTemperature:
      return ProfileFigures(design, stop).Of(TProfileFigure::DischargeTemperature);
    case TSeekTarget::DischargePressure:
      return ProfileFigures(design, stop).Of(TProfileFigure::DischargePressure);
    case TSeekTarget::PeakTemperature:
      return ProfileFigures(design, stop).Of(TProfileFigure::PeakTemperature);
    case TSeekTarget::ProfileOutput:
      return ProfileFigures(design, stop).Of(TProfileFigure::Output);
    case TSeekTarget::MeltingLength:
    case TSeekTarget::SolidFractionAtDischarge: {
      const TProfileFigures f = ProfileFigures(design, stop);
      if (!f.Melting)
        throw TStudyError("The profile is fed with melt: melting needs a melting point (--melting-point).");
      return quantity == TSeekTarget::MeltingLength ? f.MeltingLength : f.SolidFractionAtDischarge;
    }
    case TSeekTarget::FeedCapacity: {
      const std::optional<double> capacity =
          ProfileFigures(design, stop).Values[static_cast<std::size_t>(TProfileFigure::FeedCapacity)];
      if (!capacity)
        throw TStudyError(
            "The feed section is not modelled: it needs pellets (--feed pellets) and both friction coefficients "
            "(--friction-barrel, --friction-screw).");
      return *capacity;
    }
  }
  throw TStudyError("Unknown quantity.");
}

TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, TSeekTarget quantity, double target,
                     double from, double to, TStopToken stop) {
  return SolveFor(design, variable, Custom(quantity, stop), target, from, to, stop);
}

TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double target, double from, double to, TStopToken stop) {
  const auto [lo, hi] = CheckedRange(design, variable, from, to);
  if (!std::isfinite(target))
    throw TStudyError("The target of " + quantity.Name + " must be a finite number, not " + MessageNumber(target) +
                      ".");
  TProbe probe(design, variable, quantity, stop);
  const auto answer = [&, lo = lo, hi = hi](TSeekOutcome outcome, const TSample& at) {
    return Answer(outcome, at.X, *at.Q, lo, hi);
  };

  std::vector<TSample> samples;
  for (const double x : ScanPoints(lo, hi)) {
    samples.push_back(probe(x));
    if (samples.back().Q && *samples.back().Q == target) return answer(TSeekOutcome::Solved, samples.back());
  }

  // Close in on each change of sign in turn, from `from` on; an interval
  // between a gap and a value is narrowed toward the value.
  TRootFinder finder(probe, target);
  std::vector<std::size_t> order(samples.size() - 1);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = from <= to ? i : order.size() - 1 - i;
  bool jumped = false;
  double jumpAt = 0;
  for (const std::size_t i : order) {
    const std::optional<TCrossing> crossing = finder.Between(samples[i], samples[i + 1]);
    if (!crossing) continue;
    if (crossing->Met) return answer(TSeekOutcome::Solved, crossing->Point);
    jumped = true;
    jumpAt = crossing->Point.X;
  }

  std::optional<std::size_t> best;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!samples[i].Q) continue;
    low = std::min(low, *samples[i].Q);
    high = std::max(high, *samples[i].Q);
    if (!best || std::abs(*samples[i].Q - target) < std::abs(*samples[best.value()].Q - target)) best = i;
  }
  if (!best) {
    TSeekResult r = Answer(TSeekOutcome::NoValue, 0, 0, lo, hi);
    r.Reason = probe.FirstError();
    return r;
  }
  if (jumped) {
    TSeekResult r = answer(TSeekOutcome::Jump, samples[*best]);
    r.JumpAt = jumpAt;
    return r;
  }
  const std::size_t i = *best;
  if (i == 0 || i + 1 == samples.size()) {
    TSeekResult r = answer(TSeekOutcome::OutsideRange, samples[i]);
    r.Low = low;
    r.High = high;
    return r;
  }
  // The nearest point is inside: refine it between its neighbours. A point
  // across the target is closed in on; one that meets it as a root must (a
  // touch, or a crossing beside a gap) is a solution.
  TSample nearest = samples[i];
  double step = std::abs(*nearest.Q - target);
  for (const TSample& s : {samples[i - 1], samples[i + 1]})
    if (s.Q) step = std::max(step, std::abs(*s.Q - target));
  try {
    const auto distance = [&](double at) {
      const TSample s = probe(at);
      return s.Q ? std::abs(*s.Q - target) : std::numeric_limits<double>::max();
    };
    if (const std::optional<double> refined = BrentMinimum(distance, samples[i - 1].X, samples[i + 1].X)) {
      const TSample s = probe(*refined);
      if (s.Q && (*s.Q < target) != (*nearest.Q < target))
        if (const std::optional<TCrossing> crossing = finder.Cross(s, nearest); crossing && crossing->Met)
          return answer(TSeekOutcome::Solved, crossing->Point);
      if (s.Q && std::abs(*s.Q - target) < std::abs(*nearest.Q - target)) nearest = s;
    }
  } catch (const TStopped&) {
    throw;
  } catch (const std::exception&) {  // keep the scan's point
  }
  if (std::abs(*nearest.Q - target) <= kMetFraction * step) return answer(TSeekOutcome::Solved, nearest);
  return answer(TSeekOutcome::OutOfReach, nearest);
}

TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, TSeekTarget quantity, double from,
                     double to, TStopToken stop) {
  return Maximize(design, variable, Custom(quantity, stop), from, to, stop);
}

TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double from, double to, TStopToken stop) {
  const auto [lo, hi] = CheckedRange(design, variable, from, to);
  TProbe probe(design, variable, quantity, stop);
  std::vector<TSample> samples;
  std::optional<std::size_t> best;
  for (const double x : ScanPoints(lo, hi)) {
    samples.push_back(probe(x));
    if (samples.back().Q && (!best || *samples.back().Q > *samples[*best].Q)) best = samples.size() - 1;
  }
  if (!best) {
    TSeekResult r = Answer(TSeekOutcome::NoValue, 0, 0, lo, hi);
    r.Reason = probe.FirstError();
    return r;
  }

  const std::size_t i = *best;
  double x = samples[i].X;
  double q = *samples[i].Q;
  try {
    const auto cost = [&](double at) {
      const TSample s = probe(at);
      return s.Q ? -*s.Q : std::numeric_limits<double>::max();
    };
    if (const std::optional<double> refined =
            BrentMinimum(cost, samples[i == 0 ? 0 : i - 1].X, samples[std::min(i + 1, samples.size() - 1)].X)) {
      const TSample s = probe(*refined);
      if (s.Q && *s.Q > q) {
        x = s.X;
        q = *s.Q;
      }
    }
  } catch (const TStopped&) {
    throw;
  } catch (const std::exception&) {  // keep the scan's point
  }
  TSeekResult r = Answer(TSeekOutcome::Maximum, x, q, lo, hi);
  r.AtEnd = x == lo || x == hi || i == 0 || i + 1 == samples.size();
  return r;
}

std::string SeekMessage(const TSeekResult& result, const TVariable& variable, TSeekTarget quantity,
                        const TNumberText& number, const TNumberText& variableText) {
  return SeekMessage(result, variable, Custom(quantity, {}), number, variableText);
}

std::string SeekMessage(const TSeekResult& r, const TVariable& variable, const TCustomQuantity& quantity,
                        const TNumberText& number, const TNumberText& variableText) {
  const std::string name = VariableName(variable);
  const auto withUnit = [&](double value) {
    return number(value) + (quantity.Unit.empty() ? "" : " " + quantity.Unit);
  };
  const auto variableValue = [&](double value) { return variableText ? variableText(value) : number(value); };
  const std::string noSolution = "No solution in this range: ";
  switch (r.Outcome) {
    case TSeekOutcome::Solved:
      return name + " = " + variableValue(r.Value) + " gives " + quantity.Name + " = " + withUnit(r.Achieved) + ".";
    case TSeekOutcome::Maximum:
      return "The maximum of " + quantity.Name + " is " + withUnit(r.Achieved) + " at " + name + " = " +
             variableValue(r.Value) +
             (r.AtEnd ? ", at the end of the range (" + variableValue(r.From) + " to " + variableValue(r.To) +
                            "): it may lie beyond."
                      : ".");
    case TSeekOutcome::NoValue:
      return noSolution + r.Reason;
    case TSeekOutcome::OutsideRange:
      return noSolution + quantity.Name + " runs from " + number(r.Low) + " to " + withUnit(r.High) + " for " + name +
             " from " + variableValue(r.From) + " to " + variableValue(r.To) + ".";
    case TSeekOutcome::Jump:
      return noSolution + quantity.Name + " jumps across the target at " + name + " = " + variableValue(r.JumpAt) + ".";
    case TSeekOutcome::OutOfReach:
      return "The target is out of reach (best: " + withUnit(r.Achieved) + " at " + name + " = " +
             variableValue(r.Value) + ").";
  }
  return noSolution + r.Reason;
}

std::pair<double, double> DefaultRange(const TStudyDesign& design, const TVariable& variable) {
  const double v = GetVariable(design, variable);
  double scale = std::abs(v);
  if (scale == 0)
    scale = variable.Kind == TVariable::TKind::Input ? std::abs(InitialInputValues()[variable.Input]) : 1.0;
  if (variable.Kind == TVariable::TKind::Input && variable.Input == TInput::PressureDifference)
    return {-10 * scale, 10 * scale};
  if (v < 0) return {-10 * scale, -scale / 10};
  double lo = scale / 10;
  double hi = 10 * scale;
  // The channel depth stays below the barrel's radius, the flight width
  // below the pitch, an annulus's inner radius below its outer one.
  const bool input = variable.Kind == TVariable::TKind::Input;
  double limit = std::numeric_limits<double>::infinity();
  if (input && variable.Input == TInput::ChannelDepth) limit = design.Inputs[TInput::BarrelDiameter] / 2;
  if (input && variable.Input == TInput::FlightWidth) limit = design.Inputs[TInput::ScrewPitch];
  // A die's lesser dimension below its greater one, and the other way.
  const melt::TDieKindInfo* dieRow =
      variable.Kind == TVariable::TKind::DieDimension ? &melt::DieKindInfo(design.Dies[variable.Die].Kind) : nullptr;
  if (dieRow && dieRow->Lesser == variable.Dimension && dieRow->Greater)
    limit = DimensionValue(design.Dies[variable.Die], *dieRow->Greater);
  if (variable.Kind == TVariable::TKind::Melt && variable.MeltOption == TMeltVariable::FlowIndex)
    limit = melt::kMaxFlowIndex;
  if (variable.Kind == TVariable::TKind::Zone && variable.ZoneValue != TZoneField::Turns &&
      variable.ZoneValue != TZoneField::Barrel)
    limit = design.Inputs[TInput::BarrelDiameter] / 2;
  if (limit > lo && limit < hi) hi = limit;
  if (dieRow && dieRow->Greater == variable.Dimension && dieRow->Lesser) {
    const double lesser = DimensionValue(design.Dies[variable.Die], *dieRow->Lesser);
    if (lesser > lo && lesser < hi) lo = lesser;
  }
  return {lo, hi};
}

}  // namespace morvane::study
