#include "study/GoalSeek.h"

#include <algorithm>
#include <array>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "model/Evaluation.h"
#include "model/FloatFault.h"
#include "study/NumberFormat.h"
#include "study/OperatingPoint.h"

namespace morvane::study {
namespace {

struct TQuantityName {
  TQuantity Quantity;
  std::string_view Name;
  std::string_view Unit;
};

constexpr std::array<TQuantityName, 5> kQuantities = {{
    {TQuantity::Output, "output", "kg/hr"},
    {TQuantity::MeanOutput, "mean-output", "kg/hr"},
    {TQuantity::OperatingPressure, "operating-pressure", "kgf/cm2"},
    {TQuantity::OperatingOutput, "operating-output", "kg/hr"},
    {TQuantity::Wats, "wats", ""},
}};

// Intervals of the scan that looks for a change of sign (or the best point).
constexpr int kScanIntervals = 64;
constexpr std::uintmax_t kMaxIterations = 200;

// The scan is geometric when the range is positive and spans this ratio.
constexpr double kGeometricRatio = 10;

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
    const double net = mean ? screw.MeanNetFlow(pressure) : screw.NetFlow(pressure);
    return static_cast<double>((3.6L * (net - screw.LeakageFlow(pressure))) * d.Density);
  } catch (const melt::TMeltError& e) {
    throw TStudyError(e.what());
  } catch (const TFloatFault& e) {
    throw TStudyError(e.what());
  }
}

TCustomQuantity Custom(TQuantity quantity) {
  return {[quantity](const TStudyDesign& d) { return QuantityOf(d, quantity); },
          std::string(QuantityName(quantity)),
          std::string(QuantityUnit(quantity)),
          {}};
}

std::string WithUnit(double value, const TCustomQuantity& quantity) {
  return MessageNumber(value) + (quantity.Unit.empty() ? "" : " " + quantity.Unit);
}

// A value of the variable in a message.
std::string VariableValue(double value, const TCustomQuantity& quantity) {
  return quantity.VariableText ? quantity.VariableText(value) : MessageNumber(value);
}

// The quantity at one value of the variable; nothing where the design has none.
struct TSample {
  double X = 0;
  std::optional<double> Q;
};

class TProbe {
 public:
  TProbe(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity)
      : Design_(design), Variable_(variable), Quantity_(quantity) {}

  TSample operator()(double x) {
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
  std::string FirstError_;
};

// The values of the scan, both ends exact.
std::vector<double> ScanPoints(double lo, double hi) {
  std::vector<double> xs(kScanIntervals + 1);
  const bool geometric = lo > 0 && hi / lo >= kGeometricRatio;
  for (int i = 0; i <= kScanIntervals; ++i) {
    const double f = static_cast<double>(i) / kScanIntervals;
    xs[i] = geometric ? std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * f) : lo + (hi - lo) * f;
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
// no quantity cost the most.
template <class TCost>
std::pair<double, double> BrentMinimum(TCost cost, double a, double b) {
  std::uintmax_t iterations = kMaxIterations;
  return boost::math::tools::brent_find_minima(cost, a, b, std::numeric_limits<double>::digits / 2, iterations);
}

TSeekResult Answer(bool found, std::string message, double value, double achieved) {
  TSeekResult r;
  r.Found = found;
  r.Message = std::move(message);
  r.Value = value;
  r.Achieved = achieved;
  return r;
}

}  // namespace

std::optional<TQuantity> QuantityByName(std::string_view name) {
  for (const TQuantityName& q : kQuantities)
    if (q.Name == name) return q.Quantity;
  return std::nullopt;
}

std::string_view QuantityName(TQuantity quantity) {
  for (const TQuantityName& q : kQuantities)
    if (q.Quantity == quantity) return q.Name;
  return "quantity";
}

std::string_view QuantityUnit(TQuantity quantity) {
  for (const TQuantityName& q : kQuantities)
    if (q.Quantity == quantity) return q.Unit;
  return "";
}

double QuantityOf(const TStudyDesign& design, TQuantity quantity) {
  const bool meltOutput =
      (quantity == TQuantity::Output || quantity == TQuantity::MeanOutput) && !design.Melt.IsReportModel();
  if (meltOutput) return MeltOutput(design, quantity == TQuantity::MeanOutput);
  switch (quantity) {
    case TQuantity::Output:
      return Evaluated(design, 1).Data.Output;
    case TQuantity::MeanOutput:
      return Evaluated(design, 2).Data.MeanOutput;
    case TQuantity::Wats:
      return Evaluated(design, kStageCount).Data.Wats;
    case TQuantity::OperatingPressure:
      return OperatingPoint(design).Barrel.Pressure;
    case TQuantity::OperatingOutput:
      return OperatingPoint(design).Barrel.Output;
  }
  throw TStudyError("Unknown quantity.");
}

TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double target,
                     double from, double to) {
  return SolveFor(design, variable, Custom(quantity), target, from, to);
}

TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double target, double from, double to) {
  const auto [lo, hi] = CheckedRange(design, variable, from, to);
  if (!std::isfinite(target))
    throw TStudyError("The target of " + quantity.Name + " must be a finite number, not " + MessageNumber(target) +
                      ".");
  const std::string name = VariableName(variable);
  TProbe probe(design, variable, quantity);
  const auto found = [&](double x, double q) {
    return Answer(
        true,
        name + " = " + VariableValue(x, quantity) + " gives " + quantity.Name + " = " + WithUnit(q, quantity) + ".", x,
        q);
  };

  std::vector<TSample> samples;
  for (const double x : ScanPoints(lo, hi)) {
    samples.push_back(probe(x));
    if (samples.back().Q && *samples.back().Q == target) return found(x, target);
  }

  // Close in on each change of sign in turn, from `from` on.
  std::vector<std::size_t> order(samples.size() - 1);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = from <= to ? i : order.size() - 1 - i;
  bool jumped = false;
  double jumpAt = 0;
  for (const std::size_t i : order) {
    const TSample& a = samples[i];
    const TSample& b = samples[i + 1];
    if (!a.Q || !b.Q || (*a.Q < target) == (*b.Q < target)) continue;
    const auto residual = [&](double x) {
      const TSample s = probe(x);
      if (!s.Q) throw TStudyError("no value");
      return *s.Q - target;
    };
    try {
      std::uintmax_t iterations = kMaxIterations;
      const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
          residual, a.X, b.X, *a.Q - target, *b.Q - target,
          boost::math::tools::eps_tolerance<double>(std::numeric_limits<double>::digits - 3), iterations);
      const TSample first = probe(bracket.first);
      const TSample second = probe(bracket.second);
      const TSample& root =
          (second.Q && (!first.Q || std::abs(*second.Q - target) < std::abs(*first.Q - target))) ? second : first;
      if (!root.Q) continue;
      // A continuous quantity is met to a rounding error; one that jumps
      // across the target (a fault region between two scan points) is not.
      const double step = std::max(std::abs(*a.Q - target), std::abs(*b.Q - target));
      if (std::abs(*root.Q - target) <= 1e-6 * step) return found(root.X, *root.Q);
      jumped = true;
      jumpAt = root.X;
    } catch (const std::exception&) {  // a gap inside the bracket, or the solver gave up
      continue;
    }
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
  const std::string range = name + " from " + VariableValue(lo, quantity) + " to " + VariableValue(hi, quantity);
  if (!best) return Answer(false, "No solution in this range: " + probe.FirstError(), 0, 0);
  if (jumped)
    return Answer(false,
                  "No solution in this range: " + quantity.Name + " jumps across the target at " + name + " = " +
                      VariableValue(jumpAt, quantity) + ".",
                  samples[*best].X, *samples[*best].Q);
  const std::size_t i = *best;
  if (i == 0 || i + 1 == samples.size())
    return Answer(false,
                  "No solution in this range: " + quantity.Name + " runs from " + MessageNumber(low) + " to " +
                      WithUnit(high, quantity) + " for " + range + ".",
                  samples[i].X, *samples[i].Q);
  // The nearest point is inside: refine it between its neighbours.
  double x = samples[i].X;
  double q = *samples[i].Q;
  try {
    const auto distance = [&](double at) {
      const TSample s = probe(at);
      return s.Q ? std::abs(*s.Q - target) : std::numeric_limits<double>::max();
    };
    const double refined = BrentMinimum(distance, samples[i - 1].X, samples[i + 1].X).first;
    const TSample s = probe(refined);
    if (s.Q && std::abs(*s.Q - target) < std::abs(q - target)) {
      x = s.X;
      q = *s.Q;
    }
  } catch (const std::exception&) {  // keep the scan's point
  }
  return Answer(false,
                "The target is out of reach (best: " + WithUnit(q, quantity) + " at " + name + " = " +
                    VariableValue(x, quantity) + ").",
                x, q);
}

TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double from,
                     double to) {
  return Maximize(design, variable, Custom(quantity), from, to);
}

TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double from, double to) {
  const auto [lo, hi] = CheckedRange(design, variable, from, to);
  const std::string name = VariableName(variable);
  TProbe probe(design, variable, quantity);
  std::vector<TSample> samples;
  std::optional<std::size_t> best;
  for (const double x : ScanPoints(lo, hi)) {
    samples.push_back(probe(x));
    if (samples.back().Q && (!best || *samples.back().Q > *samples[*best].Q)) best = samples.size() - 1;
  }
  if (!best) return Answer(false, "No solution in this range: " + probe.FirstError(), 0, 0);

  const std::size_t i = *best;
  double x = samples[i].X;
  double q = *samples[i].Q;
  try {
    const auto cost = [&](double at) {
      const TSample s = probe(at);
      return s.Q ? -*s.Q : std::numeric_limits<double>::max();
    };
    const double refined =
        BrentMinimum(cost, samples[i == 0 ? 0 : i - 1].X, samples[std::min(i + 1, samples.size() - 1)].X).first;
    const TSample s = probe(refined);
    if (s.Q && *s.Q > q) {
      x = s.X;
      q = *s.Q;
    }
  } catch (const std::exception&) {  // keep the scan's point
  }
  std::string message = "The maximum of " + quantity.Name + " is " + WithUnit(q, quantity) + " at " + name + " = " +
                        VariableValue(x, quantity);
  if (x == lo || x == hi || i == 0 || i + 1 == samples.size())
    message += ", at the end of the range (" + VariableValue(lo, quantity) + " to " + VariableValue(hi, quantity) +
               "): it may lie beyond.";
  else
    message += ".";
  return Answer(true, message, x, q);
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
  if (variable.Kind == TVariable::TKind::DieDimension && variable.Dimension == TDieDimension::Inner)
    limit = design.Dies[variable.Die].Outer;
  if (variable.Kind == TVariable::TKind::Melt && variable.MeltOption == TMeltVariable::FlowIndex)
    limit = melt::kMaxFlowIndex;
  if (limit > lo && limit < hi) hi = limit;
  if (variable.Kind == TVariable::TKind::DieDimension && variable.Dimension == TDieDimension::Outer) {
    const double inner = design.Dies[variable.Die].Inner;
    if (inner > lo && inner < hi) lo = inner;
  }
  return {lo, hi};
}

}  // namespace morvane::study
