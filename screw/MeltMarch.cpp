// The melt marched down the screw: pressure, temperature and the running
// powers integrated over the zones, the rows and the peak taken on the way,
// and the march stopped where it stalls.

#include <algorithm>
#include <array>
#include <boost/math/tools/minima.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <limits>
#include <utility>

#include "melt/Power.h"
#include "model/OutputRate.h"
#include "screw/MarchCore.h"

namespace morvane::screw::march {
namespace {

namespace odeint = boost::numeric::odeint;

constexpr double kRelativeTolerance = 1e-10;
// Far below every figure's scale: the relative tolerance governs.
constexpr double kAbsoluteTolerance = 1e-12;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Retries of a step whose trial stages leave the melt's range, each a tenth as long.
constexpr int kStepRetries = 20;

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

// Gauss-Legendre nodes and weights on [-1, 1], five points: the clearance's
// power over a step from the stepper's dense output.
constexpr std::array<double, 5> kGaussNodes = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                               0.9061798459386640};
constexpr std::array<double, 5> kGaussWeights = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                                 0.4786286704993665, 0.2369268850561891};

}  // namespace

template <class TStepper>
double TMarch::StepClearancePower(const TStepper& stepper) const {
  const double delta = Options_.FlightClearance;
  const double from = stepper.previous_time();
  const double to = stepper.current_time();
  double sum = 0;
  for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
    TState s{};
    stepper.calc_state(from + (to - from) * (1 + kGaussNodes[k]) / 2, s);
    sum += kGaussWeights[k] * Melt_.Viscosity(BarrelSpeed_ / delta, s[kTemperature]);
  }
  // eta(Vb / delta) Vb^2 e cos(phi) / delta per cm down the channel, dz = dx / sin(phi).
  return sum * (to - from) / 2 * BarrelSpeed_ * BarrelSpeed_ * Geometry_.FlightWidth * Geometry_.Cos /
         (delta * Geometry_.Sin);
}

void TMarch::Derivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds, double x,
                        TGradientStart& start) const {
  if (zone.PartlyFilled) {
    PartlyFilledDerivative(zone, massFlow, s, ds, x);
    return;
  }
  try {
    const double H = DepthAt(zone, x);
    const double T = Finite(s[kTemperature], "melt temperature");
    Finite(s[kPressure], "pressure");
    const TFactors factors = zone.ConstantDepth ? zone.Factors : FactorsAt(H);
    const double delta = Options_.FlightClearance;
    const double clearanceViscosity = delta > 0 ? Melt_.Viscosity(BarrelSpeed_ / delta, T) : 0;
    const double leakage = delta > 0 ? LeakageScale_ / clearanceViscosity : 0;
    const double G = Gradient_->Solve(start, H, T, massFlow / Density_, factors, leakage);
    const TPlate plate = Gradient_->Plate(start, H, G, T);
    const double eta = Melt_.Viscosity(BarrelSpeed_ / H, T);

    // The channel's power terms (melt/Power.h), as the melt's analysis takes them.
    const melt::TChannelPowers powers =
        melt::ChannelPowers(Section(H, factors), melt::TChannelPoint{.PlateFlow = plate.Flow,
                                                                     .BarrelStress = plate.BarrelStress,
                                                                     .Gradient = G,
                                                                     .CrossViscosity = eta,
                                                                     .Clearance = delta,
                                                                     .ClearanceViscosity = clearanceViscosity,
                                                                     .Leakage = leakage * G});
    const double heat = zone.BarrelTemperature ? HeatTransfer_ * Geometry_.Width * (*zone.BarrelTemperature - T) : 0;
    const double dissipation = powers.Heat();
    const double shaft = powers.Shaft();

    // Per unit axial length: dz = dx / sin(phi).
    ds[kPressure] = Finite(G / Geometry_.Sin, "pressure gradient");
    ds[kTemperature] = Finite((dissipation + heat) / (massFlow * HeatCapacity_ * Geometry_.Sin), "melt temperature");
    ds[kShaft] = Finite(shaft / Geometry_.Sin, "shaft power");
    ds[kDissipation] = Finite(dissipation / Geometry_.Sin, "dissipation");
    ds[kBarrelHeat] = Finite(heat / Geometry_.Sin, "barrel heat");
  } catch (TScrewError& error) {
    if (!error.Position()) error.AtPosition(x);
    throw;
  }
}

// Partly filled, the melt runs at the inlet pressure with no gradient, as a
// filled channel f = mdot / (rho f_d Q0) as wide: the channel's dissipation
// and the barrel's heat scale with f; the clearance, its flight wiped, has
// its drag in full.
void TMarch::PartlyFilledDerivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds,
                                    double x) const {
  try {
    const double H = DepthAt(zone, x);
    const double T = Finite(s[kTemperature], "melt temperature");
    const TFactors factors = zone.ConstantDepth ? zone.Factors : FactorsAt(H);
    const double fill = massFlow / DragMassFlowAt(H);
    const double delta = Options_.FlightClearance;
    const double clearanceViscosity = delta > 0 ? Melt_.Viscosity(BarrelSpeed_ / delta, T) : 0;
    const TPlate plate = GuardedPlate([&] { return Melt_.Plate(DownSpeed_, H, 0, T); });
    const double eta = Melt_.Viscosity(BarrelSpeed_ / H, T);
    const melt::TChannelPowers powers =
        melt::ChannelPowers(Section(H, factors), melt::TChannelPoint{.PlateFlow = plate.Flow,
                                                                     .BarrelStress = plate.BarrelStress,
                                                                     .Gradient = 0,
                                                                     .CrossViscosity = eta,
                                                                     .Clearance = delta,
                                                                     .ClearanceViscosity = clearanceViscosity,
                                                                     .Leakage = 0});
    const double heat =
        zone.BarrelTemperature ? fill * HeatTransfer_ * Geometry_.Width * (*zone.BarrelTemperature - T) : 0;
    const double dissipation = fill * (powers.DownHeat + powers.Cross) + powers.Clearance;
    const double shaft = fill * (powers.DownShaft + powers.Cross) + powers.Clearance;
    ds[kPressure] = 0;
    ds[kTemperature] = Finite((dissipation + heat) / (massFlow * HeatCapacity_ * Geometry_.Sin), "melt temperature");
    ds[kShaft] = Finite(shaft / Geometry_.Sin, "shaft power");
    ds[kDissipation] = Finite(dissipation / Geometry_.Sin, "dissipation");
    ds[kBarrelHeat] = Finite(heat / Geometry_.Sin, "barrel heat");
  } catch (TScrewError& error) {
    if (!error.Position()) error.AtPosition(x);
    throw;
  }
}

melt::TChannelSection TMarch::Section(double H, const TFactors& factors) const {
  return melt::TChannelSection{.Width = Geometry_.Width,
                               .Depth = H,
                               .BarrelSpeed = BarrelSpeed_,
                               .DownSpeed = DownSpeed_,
                               .CrossSpeed = CrossSpeed_,
                               .FlightWidth = Geometry_.FlightWidth,
                               .CosHelix = Geometry_.Cos,
                               .DragFactor = factors.Drag,
                               .PressureFactor = factors.Pressure};
}

TProfileRow TMarch::Row(std::size_t zoneIndex, const TZoneSpan& zone, double x, const TState& s, double massFlow,
                        TGradientStart start) const {
  TProfileRow row;
  row.Position = x;
  row.Turn = x / Geometry_.Pitch;
  row.Zone = zoneIndex;
  row.Depth = DepthAt(zone, x);
  row.Pressure = Finite(s[kPressure] / kDynPerKgf, "pressure");
  row.Temperature = Finite(s[kTemperature], "melt temperature");
  row.ShearRate = BarrelSpeed_ / row.Depth;
  row.Viscosity = Melt_.Viscosity(row.ShearRate, row.Temperature);
  if (zone.PartlyFilled) {
    // No gradient, no back-flow: the channel's share the melt fills.
    row.FillFactor = Finite(massFlow / DragMassFlowAt(row.Depth), "fill factor");
    return row;
  }
  // The gradient and the plate at the row, solved afresh (from the copy of
  // the march's start).
  try {
    const TFactors factors = zone.ConstantDepth ? zone.Factors : FactorsAt(row.Depth);
    const double delta = Options_.FlightClearance;
    const double leakage = delta > 0 ? LeakageScale_ / Melt_.Viscosity(BarrelSpeed_ / delta, row.Temperature) : 0;
    const double G = Gradient_->Solve(start, row.Depth, row.Temperature, massFlow / Density_, factors, leakage);
    const TPlate plate = GuardedPlate([&] { return Melt_.Plate(DownSpeed_, row.Depth, G, row.Temperature); });
    row.PressureGradient = Finite(G / Geometry_.Sin / kDynPerKgf, "pressure gradient");
    // The stress at the root is the barrel's less G H: below 0 the melt
    // there runs back towards the hopper.
    row.BackFlow = plate.BarrelStress - G * row.Depth < 0;
  } catch (TScrewError& error) {
    if (!error.Position()) error.AtPosition(x);
    throw;
  }
  return row;
}

TScrewProfile TMarch::Run(double massFlow, bool withRows) const {
  if (Options_.Melting) return RunMelting(massFlow, withRows);
  return RunStarved(massFlow, 0, withRows);
}

TScrewProfile TMarch::RunStarved(double massFlow, double filledFrom, bool withRows) const {
  const std::vector<TZoneSpan> split = filledFrom > 0 ? SplitAt(filledFrom) : std::vector<TZoneSpan>{};
  const std::span<const TZoneSpan> zones = filledFrom > 0 ? std::span<const TZoneSpan>(split) : Zones_;
  TGradientStart start;
  TScrewProfile p;
  p.MassFlow = massFlow;
  p.Output = Finite(KgPerHour(massFlow), "output");
  p.Length = Length_;
  TState state{Options_.InletPressure * kDynPerKgf, Options_.InletTemperature, 0, 0, 0};
  p.PeakTemperature = state[kTemperature];
  p.PeakPosition = 0;
  p.LowestPressure = Options_.InletPressure;
  if (withRows) p.Rows.push_back(Row(0, zones.front(), 0, state, massFlow, start));
  state = MarchMelt(massFlow, withRows, 0, state, p, start, zones);
  Finish(state, Options_.InletTemperature, massFlow, p);
  if (filledFrom > 0) p.ResidenceTime = Finite(StarvedResidenceTime(massFlow, zones), "residence time");
  return p;
}

double TMarch::StarvedResidenceTime(double massFlow, std::span<const TZoneSpan> zones) const {
  double time = 0;
  for (const TZoneSpan& zone : zones) {
    const double down = (zone.End - zone.Start) / Geometry_.Sin;
    if (!zone.PartlyFilled) {
      time += Density_ * Geometry_.Width * (zone.StartDepth + zone.EndDepth) / 2 * down / massFlow;
      continue;
    }
    // The melt there moves down the channel at the drag flow's mean speed f_d Vz / 2.
    const auto pace = [&](double depth) { return 2 / (FactorsAt(depth).Drag * DownSpeed_); };
    time += zone.ConstantDepth
                ? pace(zone.StartDepth) * down
                : (pace(zone.StartDepth) + 4 * pace((zone.StartDepth + zone.EndDepth) / 2) + pace(zone.EndDepth)) / 6 *
                      down;
  }
  return time;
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
  p.Power.Channel = Finite(p.ShaftPower - p.Power.Clearance, "shaft power");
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
  return HeatTransfer_ * Geometry_.Width / (massFlow * HeatCapacity_ * Geometry_.Sin);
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

TState TMarch::MarchMelt(double massFlow, bool withRows, double from, TState state, TScrewProfile& p,
                         TGradientStart& gradientStart, std::span<const TZoneSpan> zones) const {
  auto stepper =
      odeint::make_dense_output(kAbsoluteTolerance, kRelativeTolerance, odeint::runge_kutta_dopri5<TState>());
  const double done = 1e-12 * Length_;
  double clearance = 0;  // erg/s
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const TZoneSpan& zone = zones[i];
    if (zone.End - from <= done) continue;
    const double start = std::max(zone.Start, from);
    if (withRows && i > 0 && zone.Start > from && zone.StartDepth != zones[i - 1].EndDepth) {
      p.Rows.push_back(Row(zone.Index, zone, zone.Start, state, massFlow, gradientStart));
    }
    const auto system = [&](const TState& s, TState& ds, double x) {
      Derivative(zone, massFlow, s, ds, x, gradientStart);
    };
    std::size_t next = 0;
    while (next < zone.Rows.size() && zone.Rows[next] <= from) ++next;
    int retries = 0;
    bool held = false;  // the last step held short by the barrel's heat
    const double decay = BarrelDecay(massFlow, DepthAt(zone, start), state[kTemperature]);
    double heatedAfter = 0;  // cm under a barrel temperature in the zones after this one
    for (std::size_t j = i + 1; j < zones.size(); ++j)
      if (zones[j].BarrelTemperature) heatedAfter += zones[j].End - zones[j].Start;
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
          gradientStart = {};
          stepper.initialize(stepper.current_state(), stepper.current_time(), stepper.current_time_step() / 10);
          continue;
        }
        retries = 0;
        if (Options_.FlightClearance > 0) clearance += StepClearancePower(stepper);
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
          p.Rows.push_back(Row(zone.Index, zone, zone.Rows[next], between, massFlow, gradientStart));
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
      p.Rows.push_back(Row(zone.Index, zone, zone.Rows[next], state, massFlow, gradientStart));
    if (withRows) p.Rows.push_back(Row(zone.Index, zone, zone.End, state, massFlow, gradientStart));
  }
  p.Power.Clearance += Finite(clearance / kErgPerJoule, "shaft power");
  return state;
}

}  // namespace morvane::screw::march
