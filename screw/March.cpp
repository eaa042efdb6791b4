#include "screw/March.h"

#include <algorithm>
#include <array>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "melt/Power.h"
#include "melt/Units.h"
#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"
#include "model/ShapeFactors.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

namespace odeint = boost::numeric::odeint;

// What the march integrates over the axial position: the pressure (dyn/cm2),
// the melt temperature (degC), and the running shaft power, dissipation and
// barrel heat (erg/s).
using TState = std::array<double, 5>;
constexpr std::size_t kPressure = 0;
constexpr std::size_t kTemperature = 1;
constexpr std::size_t kShaft = 2;
constexpr std::size_t kDissipation = 3;
constexpr std::size_t kBarrelHeat = 4;

constexpr double kRelativeTolerance = 1e-10;
// Far below every figure's scale: the relative tolerance governs.
constexpr double kAbsoluteTolerance = 1e-12;
// 1 W/(m2 K) = 10^7 erg/s per 10^4 cm2 and K.
constexpr double kHeatTransferToCgs = 1e3;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Limits of the searches: each bracket doubles from its start, the solvers
// take a bounded number of iterations.
constexpr int kGradientExpansions = 200;
constexpr std::uintmax_t kGradientIterations = 100;
constexpr int kSecantSteps = 6;
// Retries of a step whose trial stages leave the melt's range, each a tenth as long.
constexpr int kStepRetries = 20;
constexpr int kFlowExpansions = 60;
constexpr int kFlowReductions = 40;
constexpr std::uintmax_t kFlowIterations = 60;
constexpr double kFlowTolerance = 1e-13;

// The hottest point of the step a dense-output stepper has just taken, into
// the profile's peak: its dense output sampled at kPeakSamples equal parts,
// the ends exact, and the hottest sample refined by Brent's method between
// its neighbours. A maximum inside the step, beside either end or at one is
// found wherever the step's midpoint lies.
constexpr int kPeakSamples = 8;
constexpr int kPeakBits = 40;  // Brent's method takes at most half a double's digits

template <class TStepper>
void TakeStepPeak(const TStepper& stepper, TScrewProfile& p) {
  const double from = stepper.previous_time();
  const double to = stepper.current_time();
  const auto temperature = [&](double x) {
    TState s{};
    stepper.calc_state(x, s);
    return s[kTemperature];
  };
  std::array<double, kPeakSamples + 1> xs{};
  std::array<double, kPeakSamples + 1> ts{};
  for (int k = 0; k <= kPeakSamples; ++k) {
    xs[k] = k == kPeakSamples ? to : from + (to - from) * k / kPeakSamples;
    ts[k] = k == 0              ? stepper.previous_state()[kTemperature]
            : k == kPeakSamples ? stepper.current_state()[kTemperature]
                                : temperature(xs[k]);
  }
  const auto best = static_cast<std::size_t>(std::max_element(ts.begin(), ts.end()) - ts.begin());
  double peak = ts[best];
  double at = xs[best];
  const double lo = xs[best == 0 ? 0 : best - 1];
  const double hi = xs[std::min<std::size_t>(best + 1, kPeakSamples)];
  const std::pair<double, double> inside =
      boost::math::tools::brent_find_minima([&](double x) { return -temperature(x); }, lo, hi, kPeakBits);
  if (-inside.second > peak) {
    peak = -inside.second;
    at = inside.first;
  }
  if (peak > p.PeakTemperature) {
    p.PeakTemperature = peak;
    p.PeakPosition = at;
  }
}

// A row is a point of the profile: the peak is at least every row's
// temperature (a row between two samples of a step, a row of the solids or
// of the melt pool).
void TakeRowsIntoPeak(TScrewProfile& p) {
  for (const TProfileRow& row : p.Rows) {
    if (row.Temperature > p.PeakTemperature) {
      p.PeakTemperature = row.Temperature;
      p.PeakPosition = row.Position;
    }
  }
}

// The lowest pressure met so far (kgf/cm2 from dyn/cm2), and where.
void TakeLowestPressure(double pressure, double at, TScrewProfile& p) {
  const double kgf = pressure / kDynPerKgf;
  if (kgf < p.LowestPressure) {
    p.LowestPressure = kgf;
    p.LowestPressureAt = at;
  }
}

// A march that stalls is stopped long before its budget of steps runs out,
// each of its steps costing milliseconds where the melt's law is solved by
// quadrature. A stiff melt, the barrel's heat settling its temperature over
// far less than the zone, holds the explicit stepper at its stability limit
// (about 3.3 / lambda for a temperature pulled towards the barrel's at the
// rate lambda per cm): the march stops as soon as the steps taken and the
// fewest that this limit leaves for the rest of the screw pass the budget.
// A step too short to move the march (below kStepFloor of its position)
// stops it too. Neither stops a march that ends within its budget, not even
// one that takes the whole of it. (A floor relative to the zone would: a
// trickle of melt heated a thousand kelvin takes its first steps at 1e-13
// of the zone, and then they grow.)
constexpr double kStepFloor = 64 * kEpsilon;
// Dormand-Prince 5(4) is stable for steps up to 3.307 / lambda; at 3.5 /
// lambda an error grows by 1.42 a step, so that no run of accepted steps
// averages more: a length L takes at least L lambda / 3.5 steps, less the
// few that single steps up to 3.8 / lambda and the last, cut to the zone's
// end, may save (kStepSlack).
constexpr double kStabilityLimit = 3.5;
constexpr double kStepSlack = 16;
// A step of 2 / lambda or more is held short by the barrel's heat.
constexpr double kHeldStep = 2;

enum class TStall {
  Stiff,    // the steps held short by the barrel's heat
  Closing,  // the steps shrinking where the channel's depth closes
  Stuck,    // a step too short to move the march
};

// The melt's plate from `solve`, a numeric library's failure in it the march's own.
template <class F>
TPlate GuardedPlate(F solve) {
  return melt::GuardNumeric(solve, [](melt::TNumericFailure failure) {
    return NumericScrewError(failure, "The melt's channel flow has no answer for these conditions",
                             "pressure gradient");
  });
}

TScrewError InputError(const char* message, const char* field, double value,
                       std::optional<melt::TQuantity> quantity = std::nullopt) {
  TScrewError error(TScrewErrorKind::Input, message, field, quantity);
  if (std::isfinite(value)) error.WithValue(value);
  return error;
}

void RequireInput(bool ok, const char* message, const char* field, double value,
                  std::optional<melt::TQuantity> quantity = std::nullopt) {
  if (!ok) throw InputError(message, field, value, quantity);
}

double Finite(double value, const char* quantity) {
  if (!std::isfinite(value)) {
    throw TScrewError(TScrewErrorKind::NotFinite, "A figure of the march leaves the number range", quantity);
  }
  return value;
}

struct TFactors {
  double Drag = 1;      // f_d
  double Pressure = 1;  // f_p
};

struct TZoneSpan {
  double Start = 0;  // x at the zone's start, cm
  double End = 0;
  double StartDepth = 0;
  double EndDepth = 0;
  std::optional<double> BarrelTemperature;
  bool ConstantDepth = true;
  TFactors Factors;          // at the constant depth
  std::vector<double> Rows;  // positions of evenly spaced rows strictly inside the zone
};

struct TMarchEnd {
  TState State{};
  std::size_t Steps = 0;
};

class TMarch {
 public:
  TMarch(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
         const TMarchOptions& options);

  // One march at a mass flow (g/s); the profile's rows and its peak only
  // when asked for (the flow's searches need neither).
  TScrewProfile Run(double massFlow, bool withRows) const;
  // With melting: the bed, then the melt from where it is gone.
  TScrewProfile RunMelting(double massFlow, bool withRows) const;
  // rho f_d Q0 at the discharge depth: the flow with no gradient there.
  double DragMassFlow() const { return DragMassFlow_; }

 private:
  double DepthAt(const TZoneSpan& zone, double x) const;
  TFactors FactorsAt(double depth) const;
  double SolveGradient(double depth, double temperature, double volumetricFlow, const TFactors& factors,
                       double leakageCoefficient) const;
  void Derivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds, double x) const;
  TProfileRow Row(std::size_t zoneIndex, const TZoneSpan& zone, double x, const TState& s, double massFlow) const;
  // The melt marched from `from` (cm) in `state` to the discharge: the steps,
  // and with rows the rows beyond `from` and the peak, into `p`; the state at
  // the end.
  TState MarchMelt(double massFlow, bool withRows, double from, TState state, TScrewProfile& p) const;
  // The rate (1/cm of the axis) at which the barrel's heat pulls the melt's
  // temperature towards its own, h W / (mdot c_p sin(phi)), where the melt
  // thins as it heats (at `depth` and `temperature`): its dissipation then
  // falls as it heats and only adds to the pull. 0 for a melt that thickens
  // as it heats, and without heat transfer.
  double BarrelDecay(double massFlow, double depth, double temperature) const;
  // The stall at `x` after a step of `step` cm, why in its message.
  static TScrewError Stall(TStall why, double x, double step);
  // The profile's figures from the march's end state, the melt having
  // entered the march at `start` degC.
  void Finish(const TState& state, double start, double massFlow, TScrewProfile& p) const;

  const TChannelMelt& Melt_;
  TMarchOptions Options_;
  double Diameter_ = 0;
  double Pitch_ = 0;
  double FlightWidth_ = 0;
  double Density_ = 0;
  double HelixAngle_ = 0;
  double Sin_ = 0;
  double Cos_ = 0;
  double Width_ = 0;         // W, cm
  double BarrelSpeed_ = 0;   // Vb, cm/s
  double DownSpeed_ = 0;     // Vz
  double CrossSpeed_ = 0;    // Vx
  double HeatCapacity_ = 0;  // erg/(g K)
  double HeatTransfer_ = 0;  // erg/(s cm2 K)
  double LeakageScale_ = 0;  // pi^2 D^2 delta^3 tan(phi) / (12 e sin(phi)); c_L = this / mu_f
  double Length_ = 0;
  double Volume_ = 0;  // the channel's, cm3
  double DragMassFlow_ = 0;
  std::vector<TZoneSpan> Zones_;
  // Every row's place in the order of the profile: its position and zone.
  struct TRowSlot {
    double Position = 0;
    std::size_t Zone = 0;
  };
  std::vector<TRowSlot> Slots_;
  double MeltingStart_ = 0;  // cm
  // The gradient last solved for (dyn/cm3): the next solve's starting point.
  // Each march starts from 0, so a march's figures do not depend on the last.
  mutable double LastGradient_ = 0;
  mutable double LastSlope_ = 0;  // -dF/dG at the last solve, cm3/s per dyn/cm3; 0: not known yet
  // The plate of the solve's last try, at its depth, temperature and
  // gradient: the solved gradient is most often that try, and the
  // derivative takes its plate from here rather than solving it again.
  struct TPlateAt {
    double Depth = -1;
    double Temperature = 0;
    double Gradient = 0;
    TPlate Plate;
  };
  mutable TPlateAt LastPlate_;
  TPlate PlateAt(double depth, double gradient, double temperature) const;
};

TMarch::TMarch(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
               const TMarchOptions& options)
    : Melt_(melt), Options_(options) {
  const double D = design.BarrelDiameter;
  const double t = design.ScrewPitch;
  const double e = design.FlightWidth;
  RequireInput(std::isfinite(D) && D > 0, "The barrel diameter must be above 0", "barrel diameter", D,
               melt::TQuantity::Length);
  RequireInput(std::isfinite(t) && t > 0, "The screw pitch must be above 0", "screw pitch", t, melt::TQuantity::Length);
  RequireInput(std::isfinite(e) && e >= 0 && e < t, "The flight width must be 0 or more and less than the pitch",
               "flight width", e, melt::TQuantity::Length);
  RequireInput(std::isfinite(design.ScrewSpeed) && design.ScrewSpeed > 0, "The screw speed must be above 0",
               "screw speed", design.ScrewSpeed);
  RequireInput(std::isfinite(design.Density) && design.Density > 0, "The density must be above 0", "density",
               design.Density);
  const double delta = options.FlightClearance;
  RequireInput(std::isfinite(delta) && delta >= 0, "The flight clearance must be 0 cm or more", "flight clearance",
               delta, melt::TQuantity::Length);
  RequireInput(delta == 0 || e > 0, "A flight clearance needs a flight width above 0", "flight width", e,
               melt::TQuantity::Length);
  RequireInput(std::isfinite(options.HeatCapacity) && options.HeatCapacity > 0, "The heat capacity must be above 0",
               "heat capacity", options.HeatCapacity);
  if (const std::optional<TScrewError> fault = HeatTransferFault(options.HeatTransfer)) throw *fault;
  RequireInput(std::isfinite(options.InletPressure), "The inlet pressure must be a finite number", "inlet pressure",
               options.InletPressure);
  RequireInput(melt::AboveAbsoluteZero(options.InletTemperature), "The inlet temperature must be above absolute zero",
               "inlet temperature", options.InletTemperature, melt::TQuantity::Temperature);
  RequireInput(options.ProfilePoints >= 2 && options.ProfilePoints <= 1000000,
               "The profile needs from 2 to 1000000 points", "profile points",
               static_cast<double>(options.ProfilePoints));
  RequireInput(options.MaxSteps >= 1, "The march needs at least one step", "steps",
               static_cast<double>(options.MaxSteps));
  ValidateZones(zones, D);

  Diameter_ = D;
  Pitch_ = t;
  FlightWidth_ = e;
  Density_ = design.Density;
  // The helix angle and the channel width as the report's barrel step forms them.
  HelixAngle_ = static_cast<double>(std::atan(static_cast<long double>(t) / (kPi * D)));
  Width_ = static_cast<double>(std::cos(static_cast<long double>(HelixAngle_)) * (static_cast<long double>(t) - e));
  Sin_ = std::sin(HelixAngle_);
  Cos_ = std::cos(HelixAngle_);
  BarrelSpeed_ = static_cast<double>(kPi) * D * design.ScrewSpeed / 60;
  DownSpeed_ = BarrelSpeed_ * Cos_;
  CrossSpeed_ = BarrelSpeed_ * Sin_;
  HeatCapacity_ = options.HeatCapacity * kErgPerJoule;
  HeatTransfer_ = options.HeatTransfer * kHeatTransferToCgs;
  if (delta > 0) {
    LeakageScale_ =
        static_cast<double>(kPiSquared) * D * D * delta * delta * delta * std::tan(HelixAngle_) / (12 * e * Sin_);
    Finite(LeakageScale_, "leakage");
  }

  double x = 0;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const TZone& zone = zones[i];
    TZoneSpan span;
    span.Start = x;
    x += zone.Turns * t;
    span.End = x;
    span.StartDepth = zone.StartDepth;
    span.EndDepth = zone.EndDepth;
    span.BarrelTemperature = zone.BarrelTemperature;
    span.ConstantDepth = zone.StartDepth == zone.EndDepth;
    try {
      if (!std::isfinite(x)) throw InputError("The screw's length leaves the number range", "turns", zone.Turns);
      if (!(span.End > span.Start)) {
        throw TScrewError(TScrewErrorKind::Zone, "A zone is shorter than the rounding of its place along the screw",
                          "turns")
            .WithValue(zone.Turns);
      }
      if (span.ConstantDepth) span.Factors = FactorsAt(zone.StartDepth);
    } catch (TScrewError& error) {
      error.InZone(i);
      throw;
    }
    Zones_.push_back(std::move(span));
  }
  Length_ = x;

  // Evenly spaced rows, each in the zone that holds it; a row at (or within
  // rounding of) a zone's end is that end's own row.
  const double nearEnd = 1e-12 * Length_;
  const std::size_t points = options.ProfilePoints;
  for (std::size_t k = 1; k + 1 < points; ++k) {
    const double position = Length_ * static_cast<double>(k) / static_cast<double>(points - 1);
    for (TZoneSpan& span : Zones_) {
      if (position <= span.End + nearEnd) {
        if (span.End - position > nearEnd && position - span.Start > nearEnd) span.Rows.push_back(position);
        break;
      }
    }
  }

  const TZoneSpan& last = Zones_.back();
  const TFactors f = last.ConstantDepth ? last.Factors : FactorsAt(last.EndDepth);
  DragMassFlow_ = Finite(Density_ * f.Drag * Width_ * DownSpeed_ * last.EndDepth / 2, "drag flow");

  for (const TZoneSpan& zone : Zones_)
    Volume_ += Width_ * (zone.StartDepth + zone.EndDepth) / 2 * (zone.End - zone.Start) / Sin_;
  Slots_.push_back({0, 0});
  for (std::size_t i = 0; i < Zones_.size(); ++i) {
    const TZoneSpan& zone = Zones_[i];
    if (i > 0 && zone.StartDepth != Zones_[i - 1].EndDepth) Slots_.push_back({zone.Start, i});
    for (const double row : zone.Rows) Slots_.push_back({row, i});
    Slots_.push_back({zone.End, i});
  }

  if (options.Melting) {
    ValidateMeltingData(options.Melting->Data);
    const std::optional<double> turn = options.Melting->StartTurn;
    if (turn) {
      RequireInput(std::isfinite(*turn) && *turn >= 0 && *turn * t < Length_,
                   "Melting must start at a turn from 0 to before the discharge", "melting start", *turn);
      MeltingStart_ = *turn * t;
    } else {
      MeltingStart_ = Zones_.size() > 1 ? Zones_[1].Start : 0;
    }
  }
}

double TMarch::DepthAt(const TZoneSpan& zone, double x) const {
  if (zone.ConstantDepth) return zone.StartDepth;
  const double fraction = std::clamp((x - zone.Start) / (zone.End - zone.Start), 0.0, 1.0);
  return zone.StartDepth + (zone.EndDepth - zone.StartDepth) * fraction;
}

TFactors TMarch::FactorsAt(double depth) const {
  if (Options_.Factors == TFactorSet::None) return {};
  // The report's own steps at this depth: the curvature factors, and the
  // edge factors' fits (or the exact series they fit).
  TCalcData d;
  d.BarrelDiameter = Diameter_;
  d.ChannelDepth = depth;
  d.HelixAngle = HelixAngle_;
  d.ChannelWidth = Width_;
  try {
    CalcCurvatureFactors(d);
    if (Options_.Factors == TFactorSet::Report) {
      CalcFde(d);
      CalcFpe(d);
    } else {
      d.Fde = ExactDragShapeFactor(depth / Width_);
      d.Fpe = ExactPressureShapeFactor(depth / Width_);
    }
  } catch (const TFloatFault&) {
    throw TScrewError(TScrewErrorKind::NotFinite, "The shape factors leave the number range at this depth", "depth",
                      melt::TQuantity::Length)
        .WithValue(depth);
  }
  const TFactors f{.Drag = static_cast<double>(static_cast<long double>(d.Fde) * d.Fdc),
                   .Pressure = static_cast<double>(static_cast<long double>(d.Fpe) * d.Fpc)};
  if (!std::isfinite(f.Drag) || !std::isfinite(f.Pressure) || !(f.Pressure > 0)) {
    throw TScrewError(TScrewErrorKind::NotFinite, "The shape factors leave the number range at this depth", "depth",
                      melt::TQuantity::Length)
        .WithValue(depth);
  }
  return f;
}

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

void TMarch::Derivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds, double x) const {
  try {
    const double H = DepthAt(zone, x);
    const double T = Finite(s[kTemperature], "melt temperature");
    Finite(s[kPressure], "pressure");
    const TFactors factors = zone.ConstantDepth ? zone.Factors : FactorsAt(H);
    const double delta = Options_.FlightClearance;
    const double clearanceViscosity = delta > 0 ? Melt_.Viscosity(BarrelSpeed_ / delta, T) : 0;
    const double leakage = delta > 0 ? LeakageScale_ / clearanceViscosity : 0;
    const double G = SolveGradient(H, T, massFlow / Density_, factors, leakage);
    const TPlate plate = PlateAt(H, G, T);
    const double eta = Melt_.Viscosity(BarrelSpeed_ / H, T);

    // The channel's power terms (melt/Power.h), as the melt's analysis takes them.
    const melt::TChannelPowers powers =
        melt::ChannelPowers(melt::TChannelSection{.Width = Width_,
                                                  .Depth = H,
                                                  .BarrelSpeed = BarrelSpeed_,
                                                  .DownSpeed = DownSpeed_,
                                                  .CrossSpeed = CrossSpeed_,
                                                  .FlightWidth = FlightWidth_,
                                                  .CosHelix = Cos_,
                                                  .DragFactor = factors.Drag,
                                                  .PressureFactor = factors.Pressure},
                            melt::TChannelPoint{.PlateFlow = plate.Flow,
                                                .BarrelStress = plate.BarrelStress,
                                                .Gradient = G,
                                                .CrossViscosity = eta,
                                                .Clearance = delta,
                                                .ClearanceViscosity = clearanceViscosity,
                                                .Leakage = leakage * G});
    const double heat = zone.BarrelTemperature ? HeatTransfer_ * Width_ * (*zone.BarrelTemperature - T) : 0;
    const double dissipation = powers.Heat();
    const double shaft = powers.Shaft();

    // Per unit axial length: dz = dx / sin(phi).
    ds[kPressure] = Finite(G / Sin_, "pressure gradient");
    ds[kTemperature] = Finite((dissipation + heat) / (massFlow * HeatCapacity_ * Sin_), "melt temperature");
    ds[kShaft] = Finite(shaft / Sin_, "shaft power");
    ds[kDissipation] = Finite(dissipation / Sin_, "dissipation");
    ds[kBarrelHeat] = Finite(heat / Sin_, "barrel heat");
  } catch (TScrewError& error) {
    if (!error.Position()) error.AtPosition(x);
    throw;
  }
}

TProfileRow TMarch::Row(std::size_t zoneIndex, const TZoneSpan& zone, double x, const TState& s,
                        double massFlow) const {
  TProfileRow row;
  row.Position = x;
  row.Turn = x / Pitch_;
  row.Zone = zoneIndex;
  row.Depth = DepthAt(zone, x);
  row.Pressure = Finite(s[kPressure] / kDynPerKgf, "pressure");
  row.Temperature = Finite(s[kTemperature], "melt temperature");
  row.ShearRate = BarrelSpeed_ / row.Depth;
  row.Viscosity = Melt_.Viscosity(row.ShearRate, row.Temperature);
  // The gradient and the plate at the row, solved afresh: the solver's
  // warm start belongs to the march's steps and is left as it was.
  const double lastGradient = LastGradient_;
  const double lastSlope = LastSlope_;
  const TPlateAt lastPlate = LastPlate_;
  try {
    const TFactors factors = zone.ConstantDepth ? zone.Factors : FactorsAt(row.Depth);
    const double delta = Options_.FlightClearance;
    const double leakage = delta > 0 ? LeakageScale_ / Melt_.Viscosity(BarrelSpeed_ / delta, row.Temperature) : 0;
    const double G = SolveGradient(row.Depth, row.Temperature, massFlow / Density_, factors, leakage);
    const TPlate plate = GuardedPlate([&] { return Melt_.Plate(DownSpeed_, row.Depth, G, row.Temperature); });
    row.PressureGradient = Finite(G / Sin_ / kDynPerKgf, "pressure gradient");
    // The stress at the root is the barrel's less G H: below 0 the melt
    // there runs back towards the hopper.
    row.BackFlow = plate.BarrelStress - G * row.Depth < 0;
  } catch (TScrewError& error) {
    LastGradient_ = lastGradient;
    LastSlope_ = lastSlope;
    LastPlate_ = lastPlate;
    if (!error.Position()) error.AtPosition(x);
    throw;
  }
  LastGradient_ = lastGradient;
  LastSlope_ = lastSlope;
  LastPlate_ = lastPlate;
  return row;
}

TScrewProfile TMarch::Run(double massFlow, bool withRows) const {
  if (Options_.Melting) return RunMelting(massFlow, withRows);
  LastGradient_ = 0;
  LastSlope_ = 0;
  LastPlate_ = {};
  TScrewProfile p;
  p.MassFlow = massFlow;
  p.Output = Finite(KgPerHour(massFlow), "output");
  p.Length = Length_;
  TState state{Options_.InletPressure * kDynPerKgf, Options_.InletTemperature, 0, 0, 0};
  p.PeakTemperature = state[kTemperature];
  p.PeakPosition = 0;
  p.LowestPressure = Options_.InletPressure;
  if (withRows) p.Rows.push_back(Row(0, Zones_.front(), 0, state, massFlow));
  state = MarchMelt(massFlow, withRows, 0, state, p);
  Finish(state, Options_.InletTemperature, massFlow, p);
  return p;
}

void TMarch::Finish(const TState& state, double start, double massFlow, TScrewProfile& p) const {
  p.DischargePressure = Finite(state[kPressure] / kDynPerKgf, "pressure");
  p.DischargeTemperature = Finite(state[kTemperature], "melt temperature");
  // The melt's rise is the heat it took up over mdot c_p: the march keeps
  // that balance to its rounding, unless the temperature is so large that
  // its rise is lost in it (a melt at 1e300 degC stays at 1e300 whatever
  // heat it takes up). Such a profile is no answer.
  const double heatRise =
      Finite((state[kDissipation] + state[kBarrelHeat]) / (massFlow * HeatCapacity_), "melt temperature");
  if (!(std::abs(state[kTemperature] - start - heatRise) <= 1e-6 * (std::abs(heatRise) + 1))) {
    throw TScrewError(TScrewErrorKind::NotFinite,
                      "The melt temperature is too large for its rise along the screw to be resolved",
                      "melt temperature", melt::TQuantity::Temperature)
        .WithValue(start);
  }
  p.ShaftPower = Finite(state[kShaft] / kErgPerJoule, "shaft power");
  p.Dissipation = Finite(state[kDissipation] / kErgPerJoule, "dissipation");
  p.PressureWork = Finite(p.ShaftPower - p.Dissipation, "pressure work");
  p.BarrelHeat = Finite(state[kBarrelHeat] / kErgPerJoule, "barrel heat");
  p.ResidenceTime = Finite(Density_ * Volume_ / massFlow, "residence time");
}

double TMarch::BarrelDecay(double massFlow, double depth, double temperature) const {
  if (HeatTransfer_ == 0) return 0;
  try {
    const double shearRate = BarrelSpeed_ / depth;
    if (Melt_.Viscosity(shearRate, temperature + 1) > Melt_.Viscosity(shearRate, temperature)) return 0;
  } catch (const TScrewError&) {
    return 0;
  }
  return HeatTransfer_ * Width_ / (massFlow * HeatCapacity_ * Sin_);
}

TScrewError TMarch::Stall(TStall why, double x, double step) {
  const char* message = "";
  switch (why) {
    case TStall::Stiff:
      message =
          "The march stalls in a stiff melt: the barrel's heat settles the melt's temperature over less than a step "
          "may cross, so that its steps stay far shorter than the zone, and the screw needs more steps than the march "
          "is allowed";
      break;
    case TStall::Closing:
      message =
          "The march stalls where the channel's depth closes: its steps shrink far below the zone's length, and the "
          "screw needs more steps than the march is allowed";
      break;
    case TStall::Stuck:
      message = "The march stalls: its steps have become too short to move it along the screw";
      break;
  }
  return TScrewError(TScrewErrorKind::StepLimit, message, "step", melt::TQuantity::Length)
      .WithValue(step)
      .AtPosition(x);
}

TState TMarch::MarchMelt(double massFlow, bool withRows, double from, TState state, TScrewProfile& p) const {
  auto stepper =
      odeint::make_dense_output(kAbsoluteTolerance, kRelativeTolerance, odeint::runge_kutta_dopri5<TState>());
  const double done = 1e-12 * Length_;
  for (std::size_t i = 0; i < Zones_.size(); ++i) {
    const TZoneSpan& zone = Zones_[i];
    if (zone.End - from <= done) continue;
    const double start = std::max(zone.Start, from);
    if (withRows && i > 0 && zone.Start > from && zone.StartDepth != Zones_[i - 1].EndDepth) {
      p.Rows.push_back(Row(i, zone, zone.Start, state, massFlow));
    }
    const auto system = [&](const TState& s, TState& ds, double x) { Derivative(zone, massFlow, s, ds, x); };
    std::size_t next = 0;
    while (next < zone.Rows.size() && zone.Rows[next] <= from) ++next;
    int retries = 0;
    bool held = false;  // the last step held short by the barrel's heat
    const double decay = BarrelDecay(massFlow, DepthAt(zone, start), state[kTemperature]);
    double heatedAfter = 0;  // cm under a barrel temperature in the zones after this one
    for (std::size_t j = i + 1; j < Zones_.size(); ++j)
      if (Zones_[j].BarrelTemperature) heatedAfter += Zones_[j].End - Zones_[j].Start;
    stepper.initialize(state, start, (zone.End - start) / 16);
    try {
      while (zone.End - stepper.current_time() > done) {
        Options_.Stop.ThrowIfRequested();
        const double remaining = zone.End - stepper.current_time();
        if (stepper.current_time_step() > remaining) {
          stepper.initialize(stepper.current_state(), stepper.current_time(), remaining);
        }
        if (++p.Steps > Options_.MaxSteps) {
          // Why: steps held short by the barrel's heat, or too short for
          // the zone where its depth has fallen to a tenth and less.
          const double x = stepper.current_time();
          const double step = stepper.current_time_step();
          if (held) throw Stall(TStall::Stiff, x, step);
          if (zone.EndDepth < zone.StartDepth && DepthAt(zone, x) < zone.StartDepth / 10 &&
              step * static_cast<double>(Options_.MaxSteps) < zone.End - zone.Start) {
            throw Stall(TStall::Closing, x, step);
          }
          throw TScrewError(TScrewErrorKind::StepLimit, "The march needs more steps than it is allowed", "steps")
              .AtPosition(x);
        }
        try {
          stepper.do_step(system);
        } catch (const TScrewError&) {
          // A trial stage of a step too long can leave the melt's range (an
          // explicit stage far beyond any temperature the melt reaches):
          // retry the step shorter. An error that stays however short the
          // step is the march's own.
          if (++retries > kStepRetries ||
              stepper.current_time_step() / 10 < kStepFloor * std::abs(stepper.current_time())) {
            throw;
          }
          // The trial stages' gradients are no guide to the next solve.
          LastGradient_ = 0;
          LastSlope_ = 0;
          LastPlate_ = {};
          stepper.initialize(stepper.current_state(), stepper.current_time(), stepper.current_time_step() / 10);
          continue;
        }
        retries = 0;
        const double stepFrom = stepper.previous_time();
        const double to = stepper.current_time();
        if (zone.End - to > done) {
          const double step = to - stepFrom;
          // The fewest steps the barrel's heat leaves for the rest of this zone and the zones after it.
          const double heated = (zone.BarrelTemperature ? zone.End - to : 0) + heatedAfter;
          held = zone.BarrelTemperature && step * decay >= kHeldStep;
          if (static_cast<double>(p.Steps) + heated * decay / kStabilityLimit >
              static_cast<double>(Options_.MaxSteps) + kStepSlack)
            throw Stall(TStall::Stiff, to, step);
          if (step < kStepFloor * std::abs(to)) throw Stall(TStall::Stuck, to, step);
        }
        TState between{};
        for (; withRows && next < zone.Rows.size() && zone.Rows[next] <= to; ++next) {
          stepper.calc_state(zone.Rows[next], between);
          p.Rows.push_back(Row(i, zone, zone.Rows[next], between, massFlow));
        }
        if (withRows) {
          TakeStepPeak(stepper, p);
          TakeLowestPressure(stepper.current_state()[kPressure], to, p);
        }
      }
    } catch (const std::exception& error) {
      // A numeric library's failure on the way (the stepper without a step
      // small enough) is the march's own.
      const std::optional<melt::TNumericFailure> failure = melt::NumericFailureOf(error);
      if (!failure) throw;
      throw NumericScrewError(*failure, "The march cannot go on", "steps").AtPosition(stepper.current_time());
    }
    state = stepper.current_state();
    for (; withRows && next < zone.Rows.size(); ++next)
      p.Rows.push_back(Row(i, zone, zone.Rows[next], state, massFlow));
    if (withRows) p.Rows.push_back(Row(i, zone, zone.End, state, massFlow));
  }
  return state;
}

TScrewProfile TMarch::RunMelting(double massFlow, bool withRows) const {
  LastGradient_ = 0;
  LastSlope_ = 0;
  LastPlate_ = {};
  const TMeltingData& data = Options_.Melting->Data;
  const double xs = MeltingStart_;
  const auto filmTemperature = [&](const TZoneSpan& zone) { return (*zone.BarrelTemperature + data.MeltingPoint) / 2; };

  // The bed's path: from the start of melting through the zones, as far as
  // each names its barrel temperature.
  std::vector<TBedStretch> path;
  std::vector<std::size_t> pathZones;
  std::optional<std::size_t> unheated;
  for (std::size_t i = 0; i < Zones_.size(); ++i) {
    const TZoneSpan& zone = Zones_[i];
    if (zone.End <= xs) continue;
    if (!zone.BarrelTemperature) {
      unheated = i;
      break;
    }
    const double from = std::max(zone.Start, xs);
    TBedStretch stretch;
    stretch.Length = (zone.End - from) / Sin_;
    stretch.StartDepth = DepthAt(zone, from);
    stretch.EndDepth = zone.EndDepth;
    stretch.Section = {
        .BarrelSpeed = BarrelSpeed_, .HelixAngle = HelixAngle_, .BarrelTemperature = *zone.BarrelTemperature};
    path.push_back(stretch);
    pathZones.push_back(i);
  }
  const auto noBarrel = [&] {
    return TScrewError(TScrewErrorKind::Input,
                       "Melting needs the barrel temperature over the zones where the solids melt",
                       "barrel temperature")
        .InZone(*unheated);
  };
  if (path.empty()) throw noBarrel();
  double pathLength = 0;
  for (const TBedStretch& stretch : path) pathLength += stretch.Length;

  // The rows the bed passes, down the channel from the start of melting: a
  // row at the start that ends a zone before it holds solids alone.
  std::vector<double> bedRows;
  std::vector<std::size_t> bedSlots;
  for (std::size_t k = 0; k < Slots_.size(); ++k) {
    const TRowSlot& slot = Slots_[k];
    if (slot.Position < xs || slot.Zone < pathZones.front() || slot.Zone > pathZones.back()) continue;
    bedSlots.push_back(k);
    bedRows.push_back(std::min((slot.Position - xs) / Sin_, pathLength));
  }
  TSolidBed bed;
  try {
    bed = MarchSolidBed(data, Melt_, path, Width_, massFlow, bedRows, Options_.Stop);
  } catch (TScrewError& error) {
    if (error.Position()) error.AtPosition(xs + *error.Position() * Sin_);
    throw;
  }
  if (!bed.CompleteAt && unheated) throw noBarrel();

  TScrewProfile p;
  p.MassFlow = massFlow;
  p.Output = Finite(KgPerHour(massFlow), "output");
  p.Length = Length_;
  p.LowestPressure = Options_.InletPressure;
  TMeltingProfile& melting = p.Melting.emplace();
  melting.Start = xs;
  melting.FilmMax = bed.FilmMax;
  melting.SolidFractionMax = bed.SolidFractionMax;
  melting.SolidFractionMaxAt = xs + bed.SolidFractionMaxAt * Sin_;
  if (bed.ThickFilm) {
    TThickFilm& thick = melting.ThickFilm.emplace(*bed.ThickFilm);
    thick.Start = xs + thick.Start * Sin_;
    thick.End = xs + thick.End * Sin_;
    thick.StartPart = pathZones[thick.StartPart];
    thick.EndPart = pathZones[thick.EndPart];
  }
  const std::size_t bedRowsMade = bed.CompleteAt ? bed.Rows.size() - 1 : bed.Rows.size();
  const double inlet = Options_.InletPressure * kDynPerKgf;

  if (withRows) {
    std::size_t j = 0;  // the next of the bed's rows
    for (std::size_t k = 0; k < Slots_.size(); ++k) {
      const TRowSlot& slot = Slots_[k];
      const TZoneSpan& zone = Zones_[slot.Zone];
      const bool onBed = j < bedSlots.size() && bedSlots[j] == k;
      if (!onBed && !bedSlots.empty() && k > bedSlots.front()) break;
      if (onBed && j >= bedRowsMade) break;
      TProfileRow row;
      row.Position = slot.Position;
      row.Turn = slot.Position / Pitch_;
      row.Zone = slot.Zone;
      row.Depth = DepthAt(zone, slot.Position);
      row.Pressure = Options_.InletPressure;
      row.ShearRate = BarrelSpeed_ / row.Depth;
      if (onBed) {
        const TBedRow& b = bed.Rows[j++];
        row.Temperature = filmTemperature(zone);
        row.Viscosity = Melt_.Viscosity(row.ShearRate, row.Temperature);
        row.SolidFraction = b.SolidFraction;
        row.MeltingRate = b.MeltingRate;
      } else {
        row.Temperature = data.SolidTemperature;
        row.SolidFraction = 1;
        row.HasMelt = false;
      }
      p.Rows.push_back(row);
    }
  }

  // The melt pool's temperature over the zones the bed passed, for the peak.
  p.PeakTemperature = -std::numeric_limits<double>::infinity();
  const double reached = bed.CompleteAt ? xs + *bed.CompleteAt * Sin_ : Zones_[pathZones.back()].End;
  for (const std::size_t i : pathZones) {
    const TZoneSpan& zone = Zones_[i];
    if (zone.Start > reached) break;
    if (filmTemperature(zone) > p.PeakTemperature) {
      p.PeakTemperature = filmTemperature(zone);
      p.PeakPosition = std::max(zone.Start, xs);
    }
  }

  if (!bed.CompleteAt) {
    melting.SolidFractionAtDischarge = bed.SolidFractionAtEnd;
    melting.FilmTemperature = filmTemperature(Zones_[pathZones.back()]);
    const TState state{inlet, melting.FilmTemperature, 0, 0, 0};
    Finish(state, melting.FilmTemperature, massFlow, p);
    return p;
  }
  const double xc = std::min(reached, Length_);
  melting.CompleteAt = xc;
  std::size_t zc = pathZones.front();
  while (zc < pathZones.back() && Zones_[zc].End <= xc) ++zc;
  melting.FilmTemperature = filmTemperature(Zones_[zc]);
  TState state{inlet, melting.FilmTemperature, 0, 0, 0};
  if (withRows) {
    TProfileRow end = Row(zc, Zones_[zc], xc, state, massFlow);
    end.MeltingRate = bed.Rows.back().MeltingRate;
    p.Rows.push_back(end);
  }
  state = MarchMelt(massFlow, withRows, xc, state, p);
  Finish(state, melting.FilmTemperature, massFlow, p);
  return p;
}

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

template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

}  // namespace

TScrewDesign ScrewDesignOf(const TInputValues& inputs) {
  return TScrewDesign{.BarrelDiameter = inputs[TInput::BarrelDiameter],
                      .ScrewPitch = inputs[TInput::ScrewPitch],
                      .FlightWidth = inputs[TInput::FlightWidth],
                      .ScrewSpeed = inputs[TInput::ScrewSpeed],
                      .Density = inputs[TInput::Density],
                      .ChannelDepth = inputs[TInput::ChannelDepth],
                      .LengthRatio = inputs[TInput::LengthRatio]};
}

std::vector<TZone> DefaultZones(const TInputValues& inputs) {
  return {ReportZone(inputs[TInput::LengthRatio], inputs[TInput::ChannelDepth])};
}

std::string_view FactorSetName(TFactorSet factors) {
  switch (factors) {
    case TFactorSet::Report:
      return "report";
    case TFactorSet::Exact:
      return "exact";
    case TFactorSet::None:
      return "none";
  }
  return "report";
}

std::optional<TFactorSet> FactorSetByName(std::string_view name) {
  for (const TFactorSet f : {TFactorSet::Report, TFactorSet::Exact, TFactorSet::None}) {
    if (FactorSetName(f) == name) return f;
  }
  return std::nullopt;
}

TScrewProfile MarchScrew(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
                         const TMarchOptions& options, const TFlowCondition& condition) {
  const std::vector<TZone> reportZones = {ReportZone(design.LengthRatio, design.ChannelDepth)};
  const TMarch march(design, zones.empty() ? std::span<const TZone>(reportZones) : zones, melt, options);
  std::size_t marches = 0;
  const auto run = [&](double massFlow, bool withRows) {
    options.Stop.ThrowIfRequested();
    ++marches;
    return march.Run(massFlow, withRows);
  };
  const double massFlow = std::visit(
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
                                 march.DragMassFlow());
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
                march.DragMassFlow());
          },
      },
      condition);
  TScrewProfile profile = run(massFlow, true);
  TakeRowsIntoPeak(profile);
  for (const TProfileRow& row : profile.Rows) TakeLowestPressure(row.Pressure * kDynPerKgf, row.Position, profile);
  profile.Marches = marches;
  return profile;
}

}  // namespace morvane::screw
