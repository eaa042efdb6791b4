/*
 * Models the solid feed as a plug pushed along the channel by friction, and the length over which
 * the first melt film grows to fill the flight clearance. PlugSectionAt turns depth and friction
 * into the factors that the angle, gradient, capacity and power functions share. MarchFeed first
 * checks its input and finds the least capacity over the path, then carries ln P and the powers
 * from stretch to stretch, in closed form at constant depth and by an adaptive integrator in a
 * taper. DelayZone stands apart and integrates the square of the film's thickness.
 */
#include "screw/SolidsConveying.h"

#include <algorithm>
#include <array>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>
#include <boost/numeric/odeint/stepper/controlled_step_result.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/OutputRate.h"
#include "screw/March.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

namespace odeint = boost::numeric::odeint;

// 1 W/(m K) = 10^5 erg/(s cm K); 1 J = 10^7 erg.
constexpr double kConductivityToCgs = 1e5;
constexpr double kJouleToErg = 1e7;

// The taper's march: ln P and the running shaft power and barrel friction.
using TFeedState = std::array<double, 3>;
constexpr double kRelativeTolerance = 1e-12;
constexpr double kAbsoluteTolerance = 1e-14;
constexpr std::size_t kMaxSteps = 20000;
// Near a minimum the function is flat to second order, so its position resolves to only about half
// the digits of a double; asking Brent's search for more bits would gain nothing.
constexpr int kMinimumBits = std::numeric_limits<double>::digits / 2;
constexpr unsigned kQuadratureDepth = 12;

// A NaN or infinite value still throws, but the error then carries no value.
void Require(bool ok, const char* message, const char* field, double value,
             std::optional<melt::TQuantity> quantity = std::nullopt) {
  if (!ok) {
    TScrewError error(TScrewErrorKind::Input, message, field, quantity);
    if (std::isfinite(value)) error.WithValue(value);
    throw error;
  }
}

// The barrel's coefficient must be strictly positive because M0 divides by it; the screw's may be
// 0, which makes M0 and the screw's drag 0.
void RequireFriction(const TFeedFriction& f) {
  Require(std::isfinite(f.Barrel) && f.Barrel > 0, "The barrel's friction coefficient must be above 0",
          "friction barrel", f.Barrel);
  Require(std::isfinite(f.Screw) && f.Screw >= 0, "The screw's friction coefficient must be 0 or more",
          "friction screw", f.Screw);
}

double DepthAlong(const TFeedStretch& s, double z) {
  return s.StartDepth + (s.EndDepth - s.StartDepth) * std::clamp(z / s.Length, 0.0, 1.0);
}

}  // namespace

// Requiring 2H < D keeps the root diameter above 0, so the root angle's division is defined.
TPlugSection PlugSectionAt(const TChannelGeometry& g, double H, const TFeedFriction& f) {
  const double D = g.Diameter;
  const double t = g.Pitch;
  const double e = g.FlightWidth;
  Require(std::isfinite(H) && H > 0 && 2 * H < D, "The feed's depth must be above 0 and below the barrel's radius",
          "depth", H, melt::TQuantity::Length);
  TPlugSection s;
  s.Depth = H;
  const double rootDiameter = D - 2 * H;
  const double meanDiameter = D - H;
  s.HelixAngle = g.HelixAngle;
  s.MeanAngle = std::atan(t / (static_cast<double>(kPi) * meanDiameter));
  const double rootAngle = std::atan(t / (static_cast<double>(kPi) * rootDiameter));
  s.Width = g.Width;
  s.RootWidth = (t - e) * std::cos(rootAngle);
  s.MeanWidth = (t - e) * std::cos(s.MeanAngle);
  s.AxialArea = static_cast<double>(kPi) * H * meanDiameter * (1 - e / t);
  const double sm = std::sin(s.MeanAngle);
  const double cm = std::cos(s.MeanAngle);
  // This is the denominator of K, and it falls to 0 as the mean angle's tangent reaches 1 /
  // f.Screw: with f.Screw = 0.5 the angle must stay below about 63.4 degrees. Past that point K
  // would change sign.
  const double locking = cm - f.Screw * sm;
  Require(locking > 0, "The screw's friction coefficient locks the plug on the flights", "friction screw", f.Screw);
  s.K = (meanDiameter / D) * (sm + f.Screw * cm) / locking;
  s.RootFactor = s.K + (rootDiameter / D) / std::tan(rootAngle);
  s.MeanFactor = s.K + (meanDiameter / D) * cm / sm;
  // M0 is the screw's drag in PlugPressureGradient divided by f.Barrel times Width, with g.Sin the
  // helix angle's sine. The gradient is therefore 0 where cos(theta) - K sin(theta) = M0, the
  // condition FeedCapacityAt solves. A change to the drag terms has to be made in both places.
  s.M0 = (f.Screw / f.Barrel) * g.Sin * ((s.RootWidth / s.Width) * s.RootFactor + 2 * (H / s.Width) * s.MeanFactor);
  return s;
}

double PlugMassFlow(const TPlugSection& s, double barrelSpeed, double bulkDensity, double theta) {
  const double tp = std::tan(s.HelixAngle);
  const double tt = std::tan(theta);
  return bulkDensity * barrelSpeed * tt * tp / (tt + tp) * s.AxialArea;
}

// Inverts PlugMassFlow. v is the plug's axial speed over the barrel's, which tends to tan(phi) as
// theta nears 90 degrees, so a larger flow has no angle. With tan(phi) = 0.3, v = 0.075 gives
// tan(theta) = 0.0225 / 0.225 = 0.1. An angle found here may still lie beyond the capacity's
// angle, where pressure falls down the channel.
std::optional<double> ConveyingAngle(const TPlugSection& s, double barrelSpeed, double bulkDensity, double massFlow) {
  const double tp = std::tan(s.HelixAngle);
  const double v = massFlow / (bulkDensity * barrelSpeed * s.AxialArea);
  // Written as negated comparisons so that a NaN also returns no angle.
  if (!(v > 0) || !(v < tp)) return std::nullopt;
  return std::atan(v * tp / (tp - v));
}

// Friction is proportional to the pressure, so this is d(ln P)/dz, free of P. It falls as theta
// grows: more flow means a slower pressure rise.
double PlugPressureGradient(const TPlugSection& s, const TFeedFriction& f, double theta) {
  const double drive = f.Barrel * s.Width * (std::cos(theta) - s.K * std::sin(theta));
  const double drag = f.Screw * std::sin(s.HelixAngle) * (s.RootWidth * s.RootFactor + 2 * s.Depth * s.MeanFactor);
  return (drive - drag) / (s.Depth * s.MeanWidth * std::sin(s.MeanAngle) * s.MeanFactor);
}

TFeedCapacity FeedCapacityAt(const TPlugSection& s, double barrelSpeed, double bulkDensity) {
  const double K = s.K;
  const double M = s.M0;
  TFeedCapacity c;
  const double root = 1 + K * K - M * M;
  // M0 above sqrt(1 + K^2): the screw's friction holds the plug at any angle.
  if (!(root >= 0)) return c;
  // The larger root of (1 + K^2) x^2 + 2 K M x + M^2 - 1 = 0, from squaring cos = K sin + M. With
  // K = M = 0.5 the root term is 1 and the sine 0.75 / 1.25 = 0.6; the cosine 0.8 then gives 0.8 -
  // 0.3 = 0.5 = M.
  const double sine = (std::sqrt(root) - K * M) / (1 + K * K);
  // K is above 0, so an M0 of 1 or more already ends here, before the square root's argument turns
  // negative.
  if (!(sine > 0)) return c;
  c.Angle = std::asin(std::min(sine, 1.0));
  c.MassFlow = PlugMassFlow(s, barrelSpeed, bulkDensity, c.Angle);
  return c;
}

// Powers per unit length at one pressure. Each is proportional to it, so MarchFeed evaluates them
// at pressure 1 and scales. Screw friction is the remainder, which makes the balance close by
// construction.
TPlugPowers PlugPowersAt(const TPlugSection& s, const TFeedFriction& f, double barrelSpeed, double bulkDensity,
                         double massFlow, double theta, double pressure) {
  TPlugPowers p;
  p.Shaft = f.Barrel * pressure * s.Width * barrelSpeed * std::cos(theta);
  p.BarrelFriction =
      f.Barrel * pressure * s.Width * barrelSpeed * std::sin(s.HelixAngle) / std::sin(theta + s.HelixAngle);
  p.PressureWork = massFlow / bulkDensity * pressure * PlugPressureGradient(s, f, theta);
  p.ScrewFriction = p.Shaft - p.BarrelFriction - p.PressureWork;
  return p;
}

TFeedMarch MarchFeed(const TChannelGeometry& g, const TFeedFriction& f, double bulkDensity, double barrelSpeed,
                     double massFlow, std::span<const TFeedStretch> path, double startPressure,
                     std::span<const double> rowPositions, TStopToken stop) {
  RequireFriction(f);
  Require(std::isfinite(bulkDensity) && bulkDensity > 0, "The solid's bulk density must be above 0", "solid density",
          bulkDensity, melt::TQuantity::Density);
  Require(std::isfinite(massFlow) && massFlow > 0, "The mass flow must be above 0", "mass flow", massFlow);
  Require(std::isfinite(startPressure) && startPressure > 0, "The solids' pressure at the throat must be above 0",
          "throat stress", startPressure / kDynPerKgf, melt::TQuantity::Pressure);
  Require(!path.empty(), "The feed needs a path", "path", 0);
  for (const TFeedStretch& p : path) {
    Require(std::isfinite(p.Length) && p.Length > 0, "A stretch's length must be above 0", "length", p.Length);
    // Called only for its checks. Depth runs linearly and the locking term changes monotonically
    // with it, so passing at both ends covers the whole taper.
    PlugSectionAt(g, p.StartDepth, f);
    PlugSectionAt(g, p.EndDepth, f);
  }

  TFeedMarch out;
  // The least capacity over the path: at the stretches' ends, and inside a taper.
  out.Capacity.MassFlow = std::numeric_limits<double>::infinity();
  double z0 = 0;
  const auto capacityAt = [&](double H) { return FeedCapacityAt(PlugSectionAt(g, H, f), barrelSpeed, bulkDensity); };
  const auto take = [&](double H, double z) {
    const TFeedCapacity c = capacityAt(H);
    // The strict comparison keeps the earliest position when two depths convey equally little.
    if (c.MassFlow < out.Capacity.MassFlow) {
      out.Capacity = c;
      out.CapacityAt = z;
    }
  };
  for (const TFeedStretch& p : path) {
    take(p.StartDepth, z0);
    take(p.EndDepth, z0 + p.Length);
    // The least capacity can lie inside a taper, where neither end shows it. The ends are still
    // taken separately, since Brent's search only approaches them and may settle on a local
    // minimum.
    if (p.StartDepth != p.EndDepth) {
      std::uintmax_t iterations = 200;
      const auto least = boost::math::tools::brent_find_minima(
          [&](double z) { return capacityAt(DepthAlong(p, z)).MassFlow; }, 0.0, p.Length, kMinimumBits, iterations);
      take(DepthAlong(p, least.first), z0 + least.first);
    }
    z0 += p.Length;
  }
  // A flow equal to the capacity passes; the gradient is then about 0 at the limiting depth.
  if (massFlow > out.Capacity.MassFlow) {
    throw TScrewError(TScrewErrorKind::NoSolution, "The feed conveys at most this rate", "feed capacity",
                      melt::TQuantity::MassFlow)
        .WithValue(KgPerHour(out.Capacity.MassFlow));
  }
  const auto angleAt = [&](const TPlugSection& s) {
    const std::optional<double> theta = ConveyingAngle(s, barrelSpeed, bulkDensity, massFlow);
    if (!theta) {
      throw TScrewError(TScrewErrorKind::NoSolution, "The feed conveys at most this rate", "feed capacity",
                        melt::TQuantity::MassFlow)
          .WithValue(KgPerHour(out.Capacity.MassFlow));
    }
    return *theta;
  };
  out.InletAngle = angleAt(PlugSectionAt(g, path.front().StartDepth, f));

  // The limit is compared in ln P, the marched variable, which also keeps the pressure positive.
  const double limit = std::log(kFeedPressureLimit * kDynPerKgf);
  double lnP = std::log(startPressure);
  double z = 0;
  std::size_t nextRow = 0;
  std::size_t steps = 0;
  // nextRow only moves forward, so the row positions must ascend, and each row receives one
  // pressure.
  const auto rowsUpTo = [&](double zEnd, const auto& lnPressureAt) {
    while (nextRow < rowPositions.size() && rowPositions[nextRow] <= zEnd) {
      out.RowPressures.push_back(std::exp(lnPressureAt(rowPositions[nextRow])));
      ++nextRow;
    }
  };
  for (const TFeedStretch& p : path) {
    stop.ThrowIfRequested();
    const bool last = &p == &path.back();
    if (p.StartDepth == p.EndDepth) {
      const TPlugSection s = PlugSectionAt(g, p.StartDepth, f);
      const double theta = angleAt(s);
      const double gamma = PlugPressureGradient(s, f, theta);
      const double start = lnP;
      const double zStart = z;
      double length = p.Length;
      // Solves for the exact place where the limit is met: ln P = 10, gamma = 0.5 and a limit of
      // 12 stop the stretch after 4 cm. Falling pressure skips this.
      if (gamma > 0 && start + gamma * length > limit) {
        length = (limit - start) / gamma;
        out.PressureLimitAt = zStart + length;
      }
      // On the last stretch the bound is infinite, so a final row that rounding puts just past the
      // summed lengths is still filled, with the end's pressure.
      rowsUpTo(last ? std::numeric_limits<double>::infinity() : zStart + length,
               [&](double zr) { return start + gamma * (std::min(zr, zStart + length) - zStart); });
      // The integral of P over the stretch: P_a (e^(Gamma L) - 1) / Gamma.
      const double integral =
          gamma == 0 ? length * std::exp(start) : std::exp(start) * std::expm1(gamma * length) / gamma;
      // expm1 in the integral keeps its digits when gamma times length is tiny, where e^x - 1
      // would cancel.
      const TPlugPowers unit = PlugPowersAt(s, f, barrelSpeed, bulkDensity, massFlow, theta, 1.0);
      out.ShaftPower += unit.Shaft * integral;
      out.BarrelFriction += unit.BarrelFriction * integral;
      lnP = start + gamma * length;
      z = zStart + length;
    } else {
      // A taper: ln P and the powers integrated down the stretch.
      const auto derivative = [&](const TFeedState& y, TFeedState& dy, double zl) {
        const TPlugSection s = PlugSectionAt(g, DepthAlong(p, zl), f);
        const double theta = angleAt(s);
        const TPlugPowers unit = PlugPowersAt(s, f, barrelSpeed, bulkDensity, massFlow, theta, 1.0);
        const double pressure = std::exp(y[0]);
        dy[0] = PlugPressureGradient(s, f, theta);
        dy[1] = unit.Shaft * pressure;
        dy[2] = unit.BarrelFriction * pressure;
      };
      // Made anew for each taper: the stepper keeps the last derivative between calls, and the
      // previous taper's would be wrong here.
      auto controlled =
          odeint::make_controlled(kAbsoluteTolerance, kRelativeTolerance, odeint::runge_kutta_dopri5<TFeedState>());
      TFeedState y{lnP, 0, 0};
      double zl = 0;
      double h = p.Length / 16;
      // Rows at the taper's start are filled before stepping; left to the loop below, they would
      // take the pressure after the first step.
      rowsUpTo(z, [&](double) { return lnP; });
      while (zl < p.Length) {
        stop.ThrowIfRequested();
        // Rejected tries count too, and the count runs over all tapers of the march.
        if (++steps > kMaxSteps) {
          throw TScrewError(TScrewErrorKind::StepLimit, "The feed's march needs more steps than it is allowed", "step",
                            melt::TQuantity::Length)
              .WithValue(h);
        }
        // Land on the next row and on the stretch's end.
        double target = p.Length;
        if (nextRow < rowPositions.size() && rowPositions[nextRow] - z > zl)
          target = std::min(target, rowPositions[nextRow] - z);
        double step = std::min(h, target - zl);
        TFeedState trial = y;
        double zt = zl;
        // try_step changes step either way, shorter after a failure and possibly longer after a
        // success, so h carries the next proposal.
        if (controlled.try_step(derivative, trial, zt, step) == odeint::fail) {
          h = step;
          continue;
        }
        h = step;
        // The march stops at the end of the accepted step that crossed the limit, so the recorded
        // place lies past the crossing and EndPressure above the limit, unlike at constant depth.
        if (trial[0] > limit) {
          out.PressureLimitAt = z + zt;
          y = trial;
          zl = zt;
          break;
        }
        y = trial;
        zl = zt;
        // Rounding can leave zl a hair short of the target; snapping avoids a sliver of a step and
        // lets the row test below succeed.
        if (target - zl <= 1e-12 * p.Length) zl = target;
        while (nextRow < rowPositions.size() && rowPositions[nextRow] - z <= zl) {
          out.RowPressures.push_back(std::exp(y[0]));
          ++nextRow;
        }
      }
      // y[1] and y[2] start from 0 in each taper and are added, while y[0] is the running ln P
      // itself.
      out.ShaftPower += y[1];
      out.BarrelFriction += y[2];
      lnP = y[0];
      z += zl;
      if (last) rowsUpTo(std::numeric_limits<double>::infinity(), [&](double) { return lnP; });
    }
    if (out.PressureLimitAt) {
      // The rows beyond the stop repeat the last pressure, so RowPressures stays as long as
      // rowPositions.
      while (nextRow < rowPositions.size()) {
        out.RowPressures.push_back(std::exp(lnP));
        ++nextRow;
      }
      break;
    }
  }
  out.EndPressure = std::exp(lnP);
  // The integral of flow times dP/dz needs only the two end pressures, and covers just the part
  // marched when the limit cut it short.
  out.PressureWork = massFlow / bulkDensity * (out.EndPressure - startPressure);
  out.ScrewFriction = out.ShaftPower - out.BarrelFriction - out.PressureWork;
  return out;
}

// A zero clearance gives a delay with its defaults, while no value means that the path ends before
// the film fills the clearance.
std::optional<TDelay> DelayZone(const TMeltingData& d, const TChannelMelt& melt, double barrelSpeed, double helixAngle,
                                double W, double massFlow, double clearance, std::span<const TDelayStretch> path) {
  Require(std::isfinite(clearance) && clearance >= 0, "The flight clearance must be 0 cm or more", "flight clearance",
          clearance, melt::TQuantity::Length);
  TDelay delay;
  if (clearance == 0) return delay;
  // In erg/g: 2 J/(g K) over 100 K plus 130 J/g is 330 J/g, or 3.3e9.
  const double lambda =
      d.SolidHeatCapacity * kJouleToErg * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion * kJouleToErg;
  const double cosPhi = std::cos(helixAngle);
  // d(delta^2)/dz at depth H under the barrel T_b: 2 S / (V_sz rho_m Lambda).
  const auto rate = [&](double H, double barrel) {
    const double bedSpeed = massFlow / (d.SolidDensity * W * H);
    const double vj =
        std::sqrt(std::max(0.0, barrelSpeed * barrelSpeed + bedSpeed * bedSpeed - 2 * barrelSpeed * bedSpeed * cosPhi));
    // The shear rate uses the full clearance, not the growing film, so the rate does not depend on
    // delta and a plain integral over z is enough. At zero speed the melt is not asked for a
    // viscosity.
    const double mu = vj > 0 ? melt.Viscosity(vj / clearance, (barrel + d.MeltingPoint) / 2) : 0;
    const double supply = d.MeltConductivity * kConductivityToCgs * (barrel - d.MeltingPoint) + mu * vj * vj / 2;
    // A barrel below the melting point can make the supply negative; holding the rate at 0 keeps
    // the film from shrinking and its growth monotonic.
    return std::max(0.0, 2 * supply / (bedSpeed * d.MeltDensity * lambda));
  };
  // Counted in delta squared. A 0.01 cm clearance needs 1e-4 cm2; at 1e-5 cm2 per cm, a 4 cm
  // stretch leaves 6e-5 and the next ends the delay after 6 cm more. It stays above 0, so r is
  // above 0 in the division below.
  double remaining = clearance * clearance;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const TFeedStretch& p = path[i].Stretch;
    const double barrel = path[i].BarrelTemperature;
    if (p.StartDepth == p.EndDepth) {
      const double r = rate(p.StartDepth, barrel);
      if (r * p.Length >= remaining) {
        delay.Length += remaining / r;
        delay.EndStretch = i;
        return delay;
      }
      remaining -= r * p.Length;
      delay.Length += p.Length;
      continue;
    }
    const auto grown = [&](double z) {
      if (z <= 0) return 0.0;
      return boost::math::quadrature::gauss_kronrod<double, 31>::integrate(
          [&](double s) { return rate(DepthAlong(p, s), barrel); }, 0.0, z, kQuadratureDepth, 1e-14);
    };
    const double whole = grown(p.Length);
    if (whole < remaining) {
      remaining -= whole;
      delay.Length += p.Length;
      continue;
    }
    std::uintmax_t iterations = 200;
    // The growth is below the remainder at 0 and at least equal to it at the end, so the root is
    // bracketed; both end values are passed in to save two evaluations.
    const auto [lo, hi] =
        boost::math::tools::toms748_solve([&](double z) { return grown(z) - remaining; }, 0.0, p.Length, -remaining,
                                          whole - remaining, boost::math::tools::eps_tolerance<double>(), iterations);
    delay.Length += (lo + hi) / 2;
    delay.EndStretch = i;
    return delay;
  }
  return std::nullopt;
}

}  // namespace morvane::screw
