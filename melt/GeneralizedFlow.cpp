#include "melt/GeneralizedFlow.h"

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "melt/IncreasingRoot.h"
#include "melt/MasterCurve.h"
#include "melt/Melt.h"
#include "melt/MessageNumber.h"
#include "melt/NumericFailure.h"

namespace morvane::melt {
namespace {

using detail::kColdStep;
using detail::kEpsilon;
using detail::kLargest;
using detail::kMaxIterations;
using detail::kSmallest;
using detail::kWarmStep;
using detail::Middle;
using detail::SolveIncreasing;

// The stress across the gap changes by at most this fraction of its largest
// magnitude: "narrow", integrated in the depth with the law inverted at each
// node (the differences of shear rates would cancel); otherwise integrated
// in the shear rate.
constexpr double kNarrowRise = 0.125;
// tanh-sinh tolerance, relative to the integral of the magnitude: its
// error falls so fast from level to level that the last level met is far
// better than this.
constexpr double kQuadratureTolerance = 1e-12;
// Gauss-Kronrod: the tolerance on the 15-point Gauss rule's error relative
// to the integral (the 31-point Kronrod value it returns is far better), and
// the deepest bisection.
constexpr double kKronrodTolerance = 1e-12;
constexpr unsigned kMaxDepth = 20;
constexpr double kNearZero = 1e-100;

double Checked(double value, const char* what) {
  if (!std::isfinite(value)) throw TMeltError(std::string(what) + " is beyond the number range for these conditions");
  return value;
}

// The flow curve tau = eta(|x|, T) x of one law at one temperature, and its inverse.
class TFlowCurve {
 public:
  TFlowCurve(const TViscosityLaw& law, double temperature) : Law_(law), Temperature_(temperature) {}
  // With the law's master curve and its shift at this temperature: the
  // inverse from the table wherever the table holds the stress.
  TFlowCurve(const TViscosityLaw& law, double temperature, const TMasterCurve& master, double shift)
      : Law_(law), Temperature_(temperature), Master_(&master), Shift_(shift) {}

  // The table, where it holds both stresses.
  const TMasterCurve* Table(double a, double b) const {
    return Master_ != nullptr && Master_->Covers(a) && Master_->Covers(b) ? Master_ : nullptr;
  }
  double Shift() const { return Shift_; }

  // A rate below the smallest normal double (2.2e-308 1/s) carries no
  // stress: a law may have no viscosity within the number range there.
  double Stress(double rate) const {
    if (std::abs(rate) < kSmallest) return 0;
    const double eta = Law_.Viscosity(rate, Temperature_);
    if (!(eta >= 0) || !std::isfinite(eta)) {
      throw TMeltError("The viscosity law gives no finite viscosity at " + MessageNumber(rate) + " 1/s and " +
                       MessageNumber(Temperature_) + " degC (got " + MessageNumber(eta) + " P)");
    }
    const double stress = eta * rate;
    if (!std::isfinite(stress)) {
      throw TMeltError("The shear stress at " + MessageNumber(rate) + " 1/s is beyond the number range");
    }
    return stress;
  }

  // The rate that carries `stress`, with its sign. A guess (its magnitude;
  // 0 for none) near the answer saves evaluations.
  double Rate(double stress, double guess = 0) const {
    if (stress == 0) return 0;
    if (Master_ != nullptr && Master_->Covers(stress)) return Master_->Rate(stress) / Shift_;
    if (stress < 0) return -Rate(-stress, guess);
    double start = std::abs(guess);
    double step = kWarmStep;
    if (!(start > 0) || !std::isfinite(start)) {
      // The Newtonian rate at the viscosity at 1/s.
      start = stress / Stress(1.0);
      step = kColdStep;
      if (!(start > 0) || !std::isfinite(start)) start = 1;
    }
    return SolveIncreasing(
        [this](double x) { return Stress(x); }, stress, start, step,
        [stress] { return "The shear rate that carries a stress of " + MessageNumber(stress) + " dyn/cm2"; });
  }

 private:
  const TViscosityLaw& Law_;
  double Temperature_;
  const TMasterCurve* Master_ = nullptr;
  double Shift_ = 1;
};

// The integral of g over [0, 1] by tanh-sinh. The interval stays [0, 1]:
// Boost's tanh_sinh (1.74) places the nodes next to a left end of
// magnitude 0.5 or more at the middle's formula, which rounds them onto
// the end itself (and fails an assertion in a debug build).
template <class F>
double IntegrateUnit(F g) {
  // Thread-safe: its abscissas are extended under a lock (integrate is not declared const).
  static boost::math::quadrature::tanh_sinh<double> rule;
  return rule.integrate(g, 0.0, 1.0, kQuadratureTolerance);
}

// The integral of f over [a, b] (either order). Where the ends have one
// sign, in u = log |x| by adaptive Gauss-Kronrod: the integrands are smooth
// there, and a law's features (a Carreau bend, a power law) are even in u.
// Where an end is 0 or the ends differ in sign, by tanh-sinh outward from
// 0 on each side: integrands of the shear rate may have a kink there
// (m |x|^n), which tanh-sinh takes at an end of its interval.
template <class F>
double IntegrateRate(F f, double a, double b) {
  if (a == b) return 0;
  if (a == 0 || b == 0 || (a < 0) != (b < 0)) {
    // Nodes closer to 0 than kNearZero of the end are taken at that
    // distance: their weight is below any digit of the integral, and a
    // law may have no viscosity within the number range that close to 0
    // (m |x|^(n-1) at x = 5e-324).
    const auto outward = [&](double end) {
      return end == 0 ? 0.0 : end * IntegrateUnit([&](double t) { return f(end * std::max(t, kNearZero)); });
    };
    return outward(b) - outward(a);
  }
  const double sign = a < 0 ? -1 : 1;
  const auto inLog = [&](double u) {
    const double x = std::exp(u);
    return f(sign * x) * x;
  };
  const double lower = std::log(std::abs(a)), upper = std::log(std::abs(b));
  return sign * boost::math::quadrature::gauss_kronrod<double, 31>::integrate(inLog, lower, upper, kMaxDepth,
                                                                              kKronrodTolerance);
}

// The velocity profile of the flat plate for a root stress tau0: the shear
// rate integrated over the gap (the plate speed it gives) and its first
// moment, integral_0^H y g(tau0 + G y) dy.
struct TGapIntegrals {
  double Speed = 0;
  double Moment = 0;
};

class TGapProfile {
 public:
  TGapProfile(const TFlowCurve& curve, double H, double G, double rateHint, TStopToken stop)
      : Curve_(curve),
        H_(H),
        Rise_(Checked(G * H, "The stress rise across the gap")),
        RootRate_(rateHint),
        BarrelRate_(rateHint),
        Stop_(stop) {}

  double Rise() const { return Rise_; }

  // d(speed)/d(tau0) at the last call: (g(tau0 + G H) - g(tau0)) / G, the
  // rate's integral over the gap being (1/G) times g's over the stresses.
  double SpeedSlope() const { return (BarrelRate_ - RootRate_) / (Rise_ / H_); }

  TGapIntegrals Integrals(double rootStress, bool withMoment) {
    const double barrelStress = rootStress + Rise_;
    const double largest = std::max(std::abs(rootStress), std::abs(barrelStress));
    const bool narrow = std::abs(Rise_) <= kNarrowRise * largest;
    if (!narrow) {
      if (const TMasterCurve* table = Curve_.Table(rootStress, barrelStress)) {
        return Tabulated(*table, rootStress, withMoment);
      }
    }
    RootRate_ = Curve_.Rate(rootStress, RootRate_);
    BarrelRate_ = Curve_.Rate(barrelStress, BarrelRate_);
    if (narrow) return Narrow(rootStress, withMoment);
    return Wide(rootStress, withMoment);
  }

 private:
  // Gauss-Legendre in the depth, s = y/H in [0, 1]; the stress keeps its
  // sign over the gap and changes little, so the rate is smooth there.
  TGapIntegrals Narrow(double rootStress, bool withMoment) const {
    using TRule = boost::math::quadrature::gauss<double, 15>;
    const auto& abscissa = TRule::abscissa();
    const auto& weights = TRule::weights();
    double speed = 0, moment = 0;
    const auto node = [&](double s, double weight) {
      Stop_.ThrowIfRequested();
      const double guess = RootRate_ + (BarrelRate_ - RootRate_) * s;
      const double rate = Curve_.Rate(rootStress + Rise_ * s, guess);
      speed += weight * rate;
      if (withMoment) moment += weight * s * rate;
    };
    for (std::size_t i = 0; i < abscissa.size(); ++i) {
      const double w = weights[i] / 2;
      if (abscissa[i] == 0) {
        node(0.5, w);
      } else {
        node((1 - abscissa[i]) / 2, w);
        node((1 + abscissa[i]) / 2, w);
      }
    }
    return {speed * H_, moment * H_ * H_};
  }

  // In the shear rate x from the root's g0 to the barrel's gH, by parts:
  // with phi(x) = (tau(x) - tau0) / (G H), which runs from 0 to 1,
  //   integral_0^H g dy     = H (gH - integral phi dx)
  //   integral_0^H y g dy   = (H^2 / 2) (gH - integral phi^2 dx)
  // so that the law is inverted at the two ends only and no derivative of
  // the flow curve is needed.
  TGapIntegrals Wide(double rootStress, bool withMoment) const {
    const auto phi = [&](double x) {
      Stop_.ThrowIfRequested();
      return (Curve_.Stress(x) - rootStress) / Rise_;
    };
    TGapIntegrals result;
    result.Speed = H_ * (BarrelRate_ - IntegrateRate(phi, RootRate_, BarrelRate_));
    if (withMoment) {
      const auto phi2 = [&](double x) {
        const double p = phi(x);
        return p * p;
      };
      result.Moment = H_ * H_ / 2 * (BarrelRate_ - IntegrateRate(phi2, RootRate_, BarrelRate_));
    }
    return result;
  }

  // From the master curve's stress integrals, tau1 = tau0 + G H:
  //   integral_0^H g dy   = H (P1(tau1) - P1(tau0)) / (a G H)
  //   integral_0^H y g dy = H^2 (P2(tau1) - P2(tau0) - tau0 (P1(tau1) - P1(tau0))) / (a (G H)^2)
  // The differences keep their digits where the stress changes by more than
  // kNarrowRise of its largest magnitude.
  TGapIntegrals Tabulated(const TMasterCurve& table, double rootStress, bool withMoment) {
    const TMasterCurve::TValues root = table.At(rootStress, withMoment);
    const TMasterCurve::TValues barrel = table.At(rootStress + Rise_, withMoment);
    const double a = Curve_.Shift();
    RootRate_ = root.Rate / a;
    BarrelRate_ = barrel.Rate / a;
    const double p1 = barrel.P1 - root.P1;
    TGapIntegrals result;
    result.Speed = H_ * p1 / (a * Rise_);
    if (withMoment) result.Moment = H_ * H_ * (barrel.P2 - root.P2 - rootStress * p1) / (a * Rise_ * Rise_);
    return result;
  }

  const TFlowCurve& Curve_;
  double H_;
  double Rise_;
  double RootRate_;    // g(tau0) of the last call: the next call's guess
  double BarrelRate_;  // g(tau0 + G H) likewise
  TStopToken Stop_;    // polled at every point of the integrals
};

// The root stress tau0 in [lo, hi] at which the profile meets the plate
// speed V. Newton's method on the exact slope from the Newtonian start
// tau_s - G H / 2 (exact for a Newtonian law), kept inside a bracket that
// every evaluation narrows; a step that leaves the bracket, or does not
// halve the mismatch, bisects instead. The slope loses digits where the
// stress barely changes across the gap; Newton then converges more slowly
// but still converges, and bisection bounds the count.
double SolveRootStress(TGapProfile& profile, double V, double dragStress, double lo, double hi,
                       std::optional<double> start) {
  const double scale = std::max(std::abs(dragStress), std::abs(profile.Rise()));
  const double tolerance = 16 * kEpsilon * scale;
  double a = lo, b = hi;  // speed(a) <= V <= speed(b)
  double x = std::clamp(start && std::isfinite(*start) ? *start : dragStress - profile.Rise() / 2, a, b);
  double previousMismatch = std::numeric_limits<double>::infinity();
  for (std::uintmax_t i = 0; i < kMaxIterations; ++i) {
    const double mismatch = profile.Integrals(x, false).Speed - V;
    if (mismatch == 0) return x;
    (mismatch < 0 ? a : b) = x;
    const double slope = profile.SpeedSlope();
    double next = x - mismatch / slope;
    // Converged: the step is within the tolerance (it may round onto the
    // end of the bracket that x has just become).
    if (slope > 0 && std::abs(next - x) <= tolerance) return std::clamp(next, a, b);
    const bool newton = slope > 0 && next > a && next < b && std::abs(mismatch) <= previousMismatch / 2;
    if (!newton) next = Middle(a, b);
    if (b - a <= tolerance) return next;
    previousMismatch = std::abs(mismatch);
    x = next;
  }
  return x;
}

// Runs a solve of the melt flow with the numeric libraries' failures (a
// bracket lost to rounding, a quadrature that met a value out of range) as
// the melt's own, so callers see one kind.
template <class F>
auto Guarded(F f) -> decltype(f()) {
  return GuardNumeric(f, [](TNumericFailure failure) {
    return TMeltError("The melt flow has no answer for these conditions: " + std::string(NumericFailureText(failure)));
  });
}

void RequireDimension(double value, const char* die, const char* dimension) {
  if (!std::isfinite(value) || value <= 0) {
    throw TMeltError(std::string("The ") + die + "'s " + dimension + " must be above 0 cm (got " +
                     MessageNumber(value) + ")");
  }
}

void RequireFiniteInput(double value, const char* what, const char* unit) {
  if (!std::isfinite(value)) {
    throw TMeltError(std::string(what) + " must be a finite number" + unit + " (got " + MessageNumber(value) + ")");
  }
}

// gw - integral_0^gw (tau(x) / tau_w)^power dx, gw = g(tau_w): the die
// integral (power + 1) / tau_w^(power + 1) * integral_0^tau_w tau^power g dtau
// taken by parts in the shear rate.
double WallIntegral(const TViscosityLaw& law, double wallStress, double temperature, int power) {
  const TFlowCurve curve(law, temperature);
  const double wallRate = curve.Rate(wallStress);
  const auto share = [&](double x) {
    const double ratio = curve.Stress(x) / wallStress;
    return power == 2 ? ratio * ratio : ratio * ratio * ratio;
  };
  return wallRate - IntegrateRate(share, 0.0, wallRate);
}

// The flow of a slit of width W and gap H at a pressure drop, the gap's
// half h = H/2: W h^2 (gw - integral_0^gw (tau/tau_w)^2 dx), tau_w = h dP/L.
double SlitFlowChecked(const TViscosityLaw& law, double W, double H, double L, double dP, double T) {
  if (dP == 0) return 0;
  const double h = H / 2;
  const double wallStress = Checked(h * std::abs(dP) / L, "The die's wall stress");
  const double flow = W * h * h * WallIntegral(law, wallStress, T, 2);
  return std::copysign(Checked(flow, "The die flow"), dP);
}

void RequireDieInputs(double dP, double T) {
  RequireFiniteInput(dP, "The pressure drop", " dyn/cm2");
  RequireFiniteInput(T, "The melt temperature", " degC");
}

}  // namespace

double ShearRateAtStress(const TViscosityLaw& law, double stress, double temperature) {
  RequireFiniteInput(stress, "The shear stress", " dyn/cm2");
  RequireFiniteInput(temperature, "The melt temperature", " degC");
  return Guarded([&] { return TFlowCurve(law, temperature).Rate(stress); });
}

namespace {

TPlateFlow SolvePlate(const TViscosityLaw& law, const TMasterCurve* master, double V, double H, double G, double T,
                      std::optional<double> rootStressGuess, TStopToken stop = {}) {
  RequireFiniteInput(V, "The plate speed", " cm/s");
  // The message is made only for a bad gap: a march solves thousands of plates.
  if (!(std::isfinite(H) && H > 0)) throw TMeltError("The gap must be above 0 cm (got " + MessageNumber(H) + ")");
  RequireFiniteInput(G, "The pressure gradient", " dyn/cm3");
  RequireFiniteInput(T, "The melt temperature", " degC");
  return Guarded([&] {
    // The table serves where the law's shift at T is a number; elsewhere the
    // law answers (or refuses) itself.
    double shift = 0;
    if (master != nullptr) {
      try {
        shift = law.Shift(T);
      } catch (const TMeltError&) {
        shift = 0;
      }
    }
    const bool tabulated = std::isfinite(shift) && shift > 0;
    const TFlowCurve curve = tabulated ? TFlowCurve(law, T, *master, shift) : TFlowCurve(law, T);
    const double dragRate = Checked(V / H, "The plate's shear rate V/H");
    const double dragStress = curve.Stress(dragRate);
    TPlateFlow result;
    if (G == 0) {
      // Uniform shear.
      result.Flow = Checked(V * H / 2, "The melt's flow");
      result.BarrelStress = dragStress;
      return result;
    }

    TGapProfile profile(curve, H, G, dragRate, stop);
    const double rise = profile.Rise();
    // The plate speed rises with the root stress; the simple-shear stress,
    // and that stress less the whole rise across the gap, bracket the root.
    const double lo = G > 0 ? dragStress - rise : dragStress;
    const double hi = G > 0 ? dragStress : dragStress - rise;
    Checked(lo, "The root stress");
    Checked(hi, "The root stress");
    const double rootStress = SolveRootStress(profile, V, dragStress, lo, hi, rootStressGuess);
    const TGapIntegrals integrals = profile.Integrals(rootStress, true);
    result.Flow = Checked(H * V - integrals.Moment, "The melt's flow");
    result.BarrelStress = Checked(rootStress + rise, "The shear stress at the barrel");
    return result;
  });
}

}  // namespace

TPlateFlow NewtonianPlateFlow(double mu, double V, double H, double G) {
  return {.Flow = V * H / 2 - H * H * H * G / (12 * mu), .BarrelStress = mu * V / H + G * H / 2};
}

TPlateFlow PlateFlow(const TViscosityLaw& law, double V, double H, double G, double T) {
  return SolvePlate(law, nullptr, V, H, G, T, std::nullopt);
}

TPlateFlow PlateFlow(const TViscosityLaw& law, double V, double H, double G, double T, double rootStressGuess) {
  return SolvePlate(law, nullptr, V, H, G, T, rootStressGuess);
}

TPlateFlow PlateFlow(const TViscosityLaw& law, const TMasterCurve* master, double V, double H, double G, double T,
                     std::optional<double> rootStressGuess, TStopToken stop) {
  return SolvePlate(law, master, V, H, G, T, rootStressGuess, stop);
}

double CapillaryFlow(const TViscosityLaw& law, double radius, double length, double pressureDrop, double temperature) {
  RequireDimension(radius, "capillary", "radius");
  RequireDimension(length, "capillary", "length");
  RequireDieInputs(pressureDrop, temperature);
  return Guarded([&] {
    if (pressureDrop == 0) return 0.0;
    // (pi R^3 / 3) (gw - integral_0^gw (tau/tau_w)^3 dx), tau_w = R dP/(2L).
    const double wallStress = Checked(radius * std::abs(pressureDrop) / (2 * length), "The die's wall stress");
    const double flow = std::numbers::pi * radius * radius * radius / 3 * WallIntegral(law, wallStress, temperature, 3);
    return std::copysign(Checked(flow, "The die flow"), pressureDrop);
  });
}

double SlitFlow(const TViscosityLaw& law, double width, double gap, double length, double pressureDrop,
                double temperature) {
  RequireDimension(width, "slit", "width");
  RequireDimension(gap, "slit", "height");
  RequireDimension(length, "slit", "length");
  RequireDieInputs(pressureDrop, temperature);
  return Guarded([&] { return SlitFlowChecked(law, width, gap, length, pressureDrop, temperature); });
}

double AnnulusFlow(const TViscosityLaw& law, double outerRadius, double innerRadius, double length, double pressureDrop,
                   double temperature) {
  return DieFlow({.Kind = TDieKind::Annulus, .Outer = outerRadius, .Inner = innerRadius, .Length = length}, law,
                 pressureDrop, temperature);
}

double DieFlow(const TDie& die, const TViscosityLaw& law, double pressureDrop, double temperature) {
  const TDieDuct duct = DuctOf(die);
  if (duct.Round) return CapillaryFlow(law, duct.Radius, duct.Length, pressureDrop, temperature);
  return SlitFlow(law, duct.Width, duct.Gap, duct.Length, pressureDrop, temperature);
}

double DiePressure(const TDie& die, const TViscosityLaw& law, double flow, double temperature) {
  RequireFiniteInput(flow, "The die flow", " cm3/s");
  RequireFiniteInput(temperature, "The melt temperature", " degC");
  // Checks the dimensions, and gives the duct's Newtonian conductance for the first guess.
  const double conductance = DuctConductance(die);
  if (flow == 0) return 0;
  return Guarded([&] {
    const double target = std::abs(flow);
    const double viscosity = law.Viscosity(1.0, temperature);
    double guess = target * viscosity / conductance;
    if (!(guess > 0) || !std::isfinite(guess)) guess = 1;
    const double pressure =
        SolveIncreasing([&](double dP) { return DieFlow(die, law, dP, temperature); }, target, guess, kColdStep,
                        [] { return std::string("The pressure drop that drives the flow"); });
    return std::copysign(Checked(pressure, "The die's pressure drop"), flow);
  });
}

}  // namespace morvane::melt
