#include "screw/Melting.h"

#include <algorithm>
#include <array>
#include <boost/math/tools/roots.hpp>
#include <boost/numeric/odeint/stepper/controlled_step_result.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "melt/Power.h"
#include "melt/Units.h"
#include "screw/GradientSolver.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

namespace odeint = boost::numeric::odeint;

// 1 W/(m K) = 10^7 erg/s per 100 cm and K; 1 J = 10^7 erg.
constexpr double kConductivityToCgs = 1e5;
constexpr double kJouleToErg = 1e7;

// The film's fixed point: converged when delta changes by less than this
// fraction; a bounded number of steps.
constexpr double kFilmTolerance = 1e-14;
constexpr std::size_t kFilmIterations = 200;

// What the bed's march integrates: u = 1 - sqrt(X / W) (carried rather than
// sqrt(X / W), so that W - X = W u (2 - u) keeps its digits where melting
// starts), the melt made (g/s); with the pool its pressure (dyn/cm2), its
// enthalpy mdot_p c_m (T_p - T_m) (erg/s) and the running shaft power,
// dissipation, barrel heat and clearance power (erg/s).
using TBedState = std::array<double, 8>;
constexpr std::size_t kBedGone = 0;
constexpr std::size_t kMeltMade = 1;
constexpr std::size_t kPoolPressure = 2;
constexpr std::size_t kPoolEnthalpy = 3;
constexpr std::size_t kPoolShaft = 4;
constexpr std::size_t kPoolDissipation = 5;
constexpr std::size_t kPoolBarrelHeat = 6;
constexpr std::size_t kPoolClearance = 7;
// The pool's temperature where melting starts: converged when it changes by
// less than this fraction of itself (and a kelvin); a bounded number of steps.
constexpr double kPoolStartTolerance = 1e-13;
constexpr std::size_t kPoolStartIterations = 200;
constexpr double kRelativeTolerance = 1e-12;
constexpr double kAbsoluteTolerance = 1e-14;
constexpr std::size_t kMaxSteps = 20000;
// A bed narrower than this fraction of the channel carries no film of its
// own: its film is that of a bed this narrow.
constexpr double kNarrowestBed = 1e-12;

void RequireData(bool ok, const char* message, const char* field, double value,
                 std::optional<melt::TQuantity> quantity = std::nullopt) {
  if (!ok) {
    TScrewError error(TScrewErrorKind::Input, message, field, quantity);
    if (std::isfinite(value)) error.WithValue(value);
    throw error;
  }
}

// The film's two sums in cgs: the heat that reaches the bed per unit of
// film (conduction and half the dissipation) and the heat a gram of solid
// takes to melt.
struct TFilmHeat {
  double Conduction = 0;  // k (T_b - T_m), erg/(s cm)
  double Melting = 0;     // c_s (T_m - T_s) + lambda, erg/g
};

TFilmHeat HeatOf(const TMeltingData& d, double barrelTemperature) {
  return {d.MeltConductivity * kConductivityToCgs * (barrelTemperature - d.MeltingPoint),
          d.SolidHeatCapacity * kJouleToErg * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion * kJouleToErg};
}

}  // namespace

void ValidateMeltingDatum(TMeltingDatum datum, double v) {
  switch (datum) {
    case TMeltingDatum::SolidDensity:
      RequireData(std::isfinite(v) && v > 0, "The solid's bulk density must be above 0", "solid density", v,
                  melt::TQuantity::Density);
      break;
    case TMeltingDatum::MeltDensity:
      RequireData(std::isfinite(v) && v > 0, "The melt density must be above 0", "melt density", v,
                  melt::TQuantity::Density);
      break;
    case TMeltingDatum::SolidHeatCapacity:
      RequireData(std::isfinite(v) && v > 0, "The solid's heat capacity must be above 0", "solid heat capacity", v,
                  melt::TQuantity::HeatCapacity);
      break;
    case TMeltingDatum::MeltConductivity:
      RequireData(std::isfinite(v) && v > 0, "The melt's thermal conductivity must be above 0", "melt conductivity", v,
                  melt::TQuantity::Conductivity);
      break;
    case TMeltingDatum::MeltingPoint:
      RequireData(melt::AboveAbsoluteZero(v), "The melting point must be above absolute zero", "melting point", v,
                  melt::TQuantity::Temperature);
      break;
    case TMeltingDatum::HeatOfFusion:
      RequireData(std::isfinite(v) && v >= 0, "The heat of fusion must be 0 or more", "heat of fusion", v,
                  melt::TQuantity::SpecificEnthalpy);
      break;
    case TMeltingDatum::SolidTemperature:
      RequireData(melt::AboveAbsoluteZero(v), "The feed temperature must be above absolute zero", "solid temperature",
                  v, melt::TQuantity::Temperature);
      break;
  }
}

void ValidateMeltingData(const TMeltingData& d) {
  ValidateMeltingDatum(TMeltingDatum::SolidDensity, d.SolidDensity);
  ValidateMeltingDatum(TMeltingDatum::MeltDensity, d.MeltDensity);
  ValidateMeltingDatum(TMeltingDatum::SolidHeatCapacity, d.SolidHeatCapacity);
  ValidateMeltingDatum(TMeltingDatum::MeltConductivity, d.MeltConductivity);
  ValidateMeltingDatum(TMeltingDatum::MeltingPoint, d.MeltingPoint);
  ValidateMeltingDatum(TMeltingDatum::HeatOfFusion, d.HeatOfFusion);
  ValidateMeltingDatum(TMeltingDatum::SolidTemperature, d.SolidTemperature);
  RequireData(d.SolidTemperature <= d.MeltingPoint, "The feed temperature must not be above the melting point",
              "solid temperature", d.SolidTemperature, melt::TQuantity::Temperature);
}

TFilm FilmAt(const TMeltingData& d, const TChannelMelt& melt, const TMeltingSection& s, double bedSpeed,
             double bedWidth) {
  const double vx = s.BarrelSpeed * std::sin(s.HelixAngle);
  const double vj = std::sqrt(std::max(0.0, s.BarrelSpeed * s.BarrelSpeed + bedSpeed * bedSpeed -
                                                2 * s.BarrelSpeed * bedSpeed * std::cos(s.HelixAngle)));
  const TFilmHeat heat = HeatOf(d, s.BarrelTemperature);
  const double filmTemperature = (s.BarrelTemperature + d.MeltingPoint) / 2;
  const double take = vx * d.MeltDensity * heat.Melting;  // the film's removal, erg/(s cm3) per cm
  TFilm film;
  // delta^2 = [2 k (T_b - T_m) + mu V_j^2] X / take, mu at V_j / delta.
  const auto thickness = [&](double mu) {
    const double supply = 2 * heat.Conduction + mu * vj * vj;
    return supply > 0 ? std::sqrt(supply * bedWidth / take) : 0.0;
  };
  double mu = 0;
  double delta = thickness(0);
  if (delta == 0 && vj > 0) delta = std::sqrt(bedWidth / take);  // a start for the dissipation alone
  for (std::size_t i = 0; i < kFilmIterations; ++i) {
    film.Iterations = i + 1;
    if (!(delta > 0) || vj == 0) {
      mu = vj == 0 ? 0 : mu;
      break;
    }
    mu = melt.Viscosity(vj / delta, filmTemperature);
    const double next = thickness(mu);
    const bool done = std::abs(next - delta) <= kFilmTolerance * delta;
    delta = next;
    if (done) break;
    if (i + 1 == kFilmIterations) {
      throw TScrewError(TScrewErrorKind::NoSolution, "The melt film's thickness has no fixed point", "film thickness",
                        melt::TQuantity::Length)
          .WithValue(delta);
    }
  }
  const double supply = heat.Conduction + mu * vj * vj / 2;
  film.Phi = supply > 0 ? std::sqrt(vx * d.MeltDensity * supply / (2 * heat.Melting)) : 0;
  film.Thickness = delta;
  film.Viscosity = mu;
  return film;
}

TFilmEnergy FilmEnergyAt(const TMeltingData& d, const TMeltingSection& s, double bedSpeed, double bedWidth,
                         const TFilm& film, double meltHeatCapacity) {
  TFilmEnergy e;
  const double vb = s.BarrelSpeed;
  const double cosPhi = std::cos(s.HelixAngle);
  const double vj = std::sqrt(std::max(0.0, vb * vb + bedSpeed * bedSpeed - 2 * vb * bedSpeed * cosPhi));
  const TFilmHeat heat = HeatOf(d, s.BarrelTemperature);
  const double k = d.MeltConductivity * kConductivityToCgs;
  const double mu = film.Viscosity;
  e.RelativeSpeed = vj;
  e.MeltingRate = film.Phi * std::sqrt(bedWidth);
  e.ExitTemperature = d.MeltingPoint + 2 * (s.BarrelTemperature - d.MeltingPoint) / 3 + mu * vj * vj / (12 * k);
  e.BedHeat = e.MeltingRate * heat.Melting;
  if (film.Thickness > 0 && bedWidth > 0) {
    e.Stress = mu * vj / film.Thickness;
    e.Dissipation = bedWidth * e.Stress * vj;
    e.Conduction = bedWidth * (heat.Conduction - mu * vj * vj / 2) / film.Thickness;
    if (vj > 0) {
      e.Shaft = e.Stress * bedWidth * vb * (vb - bedSpeed * cosPhi) / vj;
      e.Drag = e.Stress * bedWidth * (vb * cosPhi - bedSpeed) / vj;
    }
  }
  e.BarrelHeat = e.Conduction + e.MeltingRate * meltHeatCapacity * (e.ExitTemperature - d.MeltingPoint);
  return e;
}

TSolidBed MarchSolidBed(const TMeltingData& d, const TChannelMelt& melt, std::span<const TBedStretch> path, double W,
                        double massFlow, std::size_t points, TStopToken stop) {
  double total = 0;
  for (const TBedStretch& p : path) total += p.Length;
  points = std::max<std::size_t>(points, 2);
  std::vector<double> positions(points);
  for (std::size_t k = 0; k < points; ++k)
    positions[k] = total * static_cast<double>(k) / static_cast<double>(points - 1);
  return MarchSolidBed(d, melt, path, W, massFlow, positions, stop);
}

namespace {

// The pool's rates at a cross-section, per cm down the channel.
struct TPoolRates {
  double Enthalpy = 0;  // d[mdot_p c_m (T_p - T_m)]/dz, erg/(s cm)
  double Gradient = 0;  // G, dyn/cm3
  double Shaft = 0;     // erg/(s cm)
  double Dissipation = 0;
  double BarrelHeat = 0;
  double Clearance = 0;
  double BedFriction = 0;  // E_bd
  double Fill = 1;         // partly filled: the pool's fill factor
};

TSolidBed MarchBed(const TMeltingData& d, const TChannelMelt& melt, std::span<const TBedStretch> path, double W,
                   double massFlow, std::span<const double> rowPositions, const TMeltPool* pool, TStopToken stop) {
  ValidateMeltingData(d);
  RequireData(!path.empty(), "Melting needs a path", "path", 0);
  RequireData(std::isfinite(W) && W > 0, "The channel width must be above 0", "channel width", W,
              melt::TQuantity::Length);
  RequireData(std::isfinite(massFlow) && massFlow > 0, "The mass flow must be above 0", "mass flow", massFlow);
  for (const TBedStretch& p : path) {
    RequireData(std::isfinite(p.Length) && p.Length > 0, "A stretch's length must be above 0", "length", p.Length,
                melt::TQuantity::Length);
    RequireData(std::isfinite(p.StartDepth) && p.StartDepth > 0 && std::isfinite(p.EndDepth) && p.EndDepth > 0,
                "A stretch's depths must be above 0", "depth", p.StartDepth, melt::TQuantity::Length);
  }
  const double bedSpeed = massFlow / (d.SolidDensity * W * path.front().StartDepth);
  const double rootW = std::sqrt(W);

  // The pool's channel: the bed's section (its barrel speed and helix angle
  // are the same over the path) and a gradient solver over the full width,
  // the pool's own width taken into the flow and the leakage it carries.
  const TMeltingSection& first = path.front().Section;
  const double vb = first.BarrelSpeed;
  const double cosPhi = std::cos(first.HelixAngle);
  const double vz = vb * cosPhi;
  const double vx = vb * std::sin(first.HelixAngle);
  std::optional<march::TGradientSolver> solver;
  march::TGradientStart gradientStart;
  if (pool) solver.emplace(melt, W, vb, vz, stop);
  const double cm = pool ? pool->HeatCapacity : 0;
  double startTemperature = 0;  // T_p where melting starts

  // The pool's rates in stretch p at depth H (slope dH/dz) for the state s,
  // the pool at `temperature`; the film there when the caller has it.
  const auto poolRates = [&](const TBedStretch& p, double H, double slope, const TBedState& s, double temperature,
                             const TFilm* known = nullptr) {
    TPoolRates r;
    const double u = std::min(s[kBedGone], 1.0);  // below 0 where a taper squeezes the bed wider than W
    const double y = 1 - u;
    const double X = W * y * y;
    // The pool is W - X wide, and never narrower than its share of the
    // channel, W mdot_p / mdot: where a taper squeezes the bed faster than it
    // melts (to X = W and beyond), the pool's melt runs as it would in a
    // channel full of melt rather than through a slot that closes on it.
    // At constant depth the two are the same.
    const double poolWidth = std::max(W * u * (2 - u), W * s[kMeltMade] / massFlow);
    const double Tb = p.Section.BarrelTemperature;
    TFilmEnergy film;
    if (y > 0) {
      const TFilm f = known ? *known : FilmAt(d, melt, p.Section, bedSpeed, std::max(X, kNarrowestBed * W));
      film = FilmEnergyAt(d, p.Section, bedSpeed, X, f, cm);
    }
    const double delta = pool->Clearance;
    const double clearanceViscosity = delta > 0 ? melt.Viscosity(vb / delta, temperature) : 0;
    const double leakage = delta > 0 ? pool->LeakageScale / clearanceViscosity : 0;
    TPlate plate;
    if (p.PartlyFilled) {
      plate = solver->Plate(gradientStart, H, 0, temperature);
    } else if (poolWidth > 0) {
      const double scale = W / poolWidth;
      r.Gradient =
          solver->Solve(gradientStart, H, temperature, scale * s[kMeltMade] / d.MeltDensity, {}, scale * leakage);
      plate = solver->Plate(gradientStart, H, r.Gradient, temperature);
    } else if (leakage == 0 && film.MeltingRate > 0) {
      // Where melting starts: the pool's flow per unit width is the limit of
      // mdot_p over its width, omega over the rate at which it widens, at most
      // the whole flow's share of the channel.
      const double widening = W * (film.MeltingRate / (d.SolidDensity * bedSpeed * W) + slope) / H;
      const double share = massFlow / (d.MeltDensity * W);
      const double perWidth = widening > 0 ? std::min(film.MeltingRate / (d.MeltDensity * widening), share) : share;
      r.Gradient = solver->Solve(gradientStart, H, temperature, W * perWidth, {}, 0);
      plate = solver->Plate(gradientStart, H, r.Gradient, temperature);
    }
    const double crossViscosity = poolWidth > 0 ? melt.Viscosity(vb / H, temperature) : 0;
    const melt::TChannelPowers powers =
        melt::ChannelPowers(melt::TChannelSection{.Width = std::max(poolWidth, 0.0),
                                                  .Depth = H,
                                                  .BarrelSpeed = vb,
                                                  .DownSpeed = vz,
                                                  .CrossSpeed = vx,
                                                  .FlightWidth = pool->FlightWidth,
                                                  .CosHelix = cosPhi},
                            melt::TChannelPoint{.PlateFlow = plate.Flow,
                                                .BarrelStress = plate.BarrelStress,
                                                .Gradient = r.Gradient,
                                                .CrossViscosity = crossViscosity,
                                                .Clearance = delta,
                                                .ClearanceViscosity = clearanceViscosity,
                                                .Leakage = leakage * r.Gradient});
    // Partly filled: the share f of the pool's width its melt fills (where
    // it has none yet, the whole flow's share of the channel).
    const double fill = !p.PartlyFilled ? 1
                        : poolWidth > 0 ? s[kMeltMade] / (d.MeltDensity * poolWidth * plate.Flow)
                                        : massFlow / (d.MeltDensity * W * plate.Flow);
    const double channelHeat = fill * (powers.Heat() - powers.Clearance) + powers.Clearance;
    const double channelShaft = fill * (powers.Shaft() - powers.Clearance) + powers.Clearance;
    const double barrel = fill * pool->HeatTransfer * std::max(poolWidth, 0.0) * (Tb - temperature);
    r.Fill = fill;
    r.BedFriction = film.Drag * bedSpeed - bedSpeed * H * X * r.Gradient;
    r.Enthalpy = film.MeltingRate * cm * (film.ExitTemperature - d.MeltingPoint) + channelHeat + r.BedFriction + barrel;
    r.Shaft = film.Shaft + channelShaft;
    r.Dissipation = film.Dissipation + r.BedFriction + channelHeat;
    r.BarrelHeat = film.BarrelHeat + barrel;
    r.Clearance = powers.Clearance;
    return r;
  };
  const auto poolTemperature = [&](const TBedState& s) {
    return s[kMeltMade] > 0 ? d.MeltingPoint + s[kPoolEnthalpy] / (s[kMeltMade] * cm) : startTemperature;
  };

  TSolidBed bed;
  TBedState state{};
  if (pool) {
    state[kPoolPressure] = pool->InletPressure;
    // T_p where melting starts, the limit of the enthalpy over mdot_p: the
    // heat the pool takes up per gram of the melt first made.
    const TBedStretch& p = path.front();
    const TFilm f = FilmAt(d, melt, p.Section, bedSpeed, W);
    const TFilmEnergy film = FilmEnergyAt(d, p.Section, bedSpeed, W, f, cm);
    startTemperature = film.ExitTemperature;
    if (film.MeltingRate > 0) {
      const double slope = (p.EndDepth - p.StartDepth) / p.Length;
      // F(T) = 0 where T is the limit: by iteration, which meets it in a few
      // steps where the pool's heat depends little on its temperature, and
      // otherwise by bracketing outwards from the film's exit and TOMS 748.
      const auto residual = [&](double temperature) {
        stop.ThrowIfRequested();
        const TPoolRates r = poolRates(p, p.StartDepth, slope, state, temperature);
        return d.MeltingPoint + r.Enthalpy / (film.MeltingRate * cm) - temperature;
      };
      const auto noFixedPoint = [&](double at) {
        return TScrewError(TScrewErrorKind::NoSolution,
                           "The melt pool's temperature where melting starts has no fixed point", "melt temperature",
                           melt::TQuantity::Temperature)
            .WithValue(at);
      };
      bool met = false;
      double t = startTemperature;
      for (std::size_t i = 0; i < kPoolStartIterations / 4 && !met; ++i) {
        double next = t;
        try {
          next = t + residual(t);
        } catch (const TScrewError&) {
          break;
        }
        if (!std::isfinite(next)) break;
        met = std::abs(next - t) <= kPoolStartTolerance * (std::abs(next) + 1);
        t = next;
      }
      if (met) {
        startTemperature = t;
      } else {
        double lo = startTemperature;
        double fLo = residual(lo);
        const double reach = std::max(10.0, std::abs(startTemperature - d.MeltingPoint));
        double hi = lo;
        double fHi = fLo;
        for (int k = 0; fHi * fLo > 0; ++k) {
          if (k == 60) throw noFixedPoint(hi);
          hi = startTemperature + std::copysign(reach * std::ldexp(1.0, k), fLo);
          try {
            fHi = residual(hi);
          } catch (const TScrewError&) {
            throw noFixedPoint(hi);
          }
        }
        std::uintmax_t iterations = kPoolStartIterations;
        const auto close = [&](double a, double b) {
          return std::abs(b - a) <= kPoolStartTolerance * (std::abs(b) + 1);
        };
        const auto root = melt::GuardNumeric(
            [&] {
              return boost::math::tools::toms748_solve(residual, std::min(lo, hi), std::max(lo, hi),
                                                       lo < hi ? fLo : fHi, lo < hi ? fHi : fLo, close, iterations);
            },
            [&](melt::TNumericFailure) { return noFixedPoint(hi); });
        startTemperature = root.first + (root.second - root.first) / 2;
      }
    }
    TPoolEnd& end = bed.Pool.emplace();
    end.PeakTemperature = startTemperature;
    end.LowestPressure = pool->InletPressure;
  }
  double z = 0;
  std::size_t nextRow = 0;  // the next evenly spaced row
  std::size_t steps = 0;
  // A film at z (from the path's start) in stretch `part` over a channel this deep.
  const auto noteThickness = [&](double film, double depth, double zAbs, std::size_t part) {
    if (!(film > depth)) return;
    if (!bed.ThickFilm) bed.ThickFilm = TThickFilm{zAbs, zAbs, part, part, film, depth};
    TThickFilm& thick = *bed.ThickFilm;
    if (zAbs < thick.Start) {
      thick.Start = zAbs;
      thick.StartPart = part;
    }
    if (zAbs > thick.End) {
      thick.End = zAbs;
      thick.EndPart = part;
    }
    if (film > thick.Film) {
      thick.Film = film;
      thick.Depth = depth;
    }
  };
  // The pool at z (from the path's start) into its peak, its lowest
  // pressure and the bed's friction; its rates there.
  const auto notePool = [&](const TBedStretch& p, double depth, double slope, double zAbs, const TBedState& s) {
    TPoolEnd& end = *bed.Pool;
    const double temperature = poolTemperature(s);
    const TPoolRates r = poolRates(p, depth, slope, s, temperature);
    if (temperature > end.PeakTemperature) {
      end.PeakTemperature = temperature;
      end.PeakAt = zAbs;
    }
    if (s[kPoolPressure] < end.LowestPressure) {
      end.LowestPressure = s[kPoolPressure];
      end.LowestPressureAt = zAbs;
    }
    if (r.BedFriction < 0 && !end.BedFrictionNegativeAt) end.BedFrictionNegativeAt = zAbs;
    return r;
  };
  const auto rowAt = [&](const TBedStretch& p, double zStretch, double zAbs, const TBedState& s) {
    const double slope = (p.EndDepth - p.StartDepth) / p.Length;
    const double depth = p.StartDepth + slope * zStretch;
    const double y = std::max(1 - s[kBedGone], 0.0);
    const TFilm film = FilmAt(d, melt, p.Section, bedSpeed, std::max(W * y * y, kNarrowestBed * W));
    TBedRow row;
    row.Position = zAbs;
    row.SolidFraction = y * y;
    row.MeltingRate = film.Phi * rootW * y;
    row.Film = y > 0 ? film.Thickness : 0;
    row.MeltMade = s[kMeltMade];
    row.SolidsLeft = d.SolidDensity * bedSpeed * depth * W * y * y;
    if (pool) {
      row.Pressure = s[kPoolPressure];
      row.PoolTemperature = poolTemperature(s);
      const TPoolRates r = notePool(p, depth, slope, zAbs, s);
      row.PressureGradient = r.Gradient;
      row.PoolFill = r.Fill;
    }
    bed.FilmMax = std::max(bed.FilmMax, row.Film);
    noteThickness(row.Film, depth, zAbs, static_cast<std::size_t>(&p - path.data()));
    if (row.SolidFraction > bed.SolidFractionMax) {
      bed.SolidFractionMax = row.SolidFraction;
      bed.SolidFractionMaxAt = zAbs;
    }
    bed.Rows.push_back(row);
  };
  const auto finish = [&](const TBedState& s) {
    if (!pool) return;
    TPoolEnd& end = *bed.Pool;
    end.Pressure = s[kPoolPressure];
    end.Temperature = poolTemperature(s);
    end.MassFlow = s[kMeltMade];
    end.ShaftPower = s[kPoolShaft];
    end.Dissipation = s[kPoolDissipation];
    end.BarrelHeat = s[kPoolBarrelHeat];
    end.Clearance = s[kPoolClearance];
    if (end.Temperature > end.PeakTemperature) {
      end.PeakTemperature = end.Temperature;
      end.PeakAt = z;
    }
  };

  for (const TBedStretch& p : path) {
    // A step in depth between stretches keeps the solids' flux H X: the bed
    // widens where the channel deepens and is squeezed where it shallows.
    if (&p != &path.front()) {
      const double before = (&p - 1)->EndDepth;
      if (before != p.StartDepth) state[kBedGone] = 1 - (1 - state[kBedGone]) * std::sqrt(before / p.StartDepth);
      const double y = 1 - state[kBedGone];
      if (y * y > bed.SolidFractionMax) {
        bed.SolidFractionMax = y * y;
        bed.SolidFractionMaxAt = z;
      }
    }
    const double slope = (p.EndDepth - p.StartDepth) / p.Length;  // dH/dz
    // The film where the bed stands at a step's end (zStretch into the
    // stretch): the thickest is that of the widest bed under the hottest
    // barrel, wherever the rows fall.
    const auto noteFilm = [&](const TBedState& s, double zStretch) {
      if (pool) notePool(p, p.StartDepth + slope * zStretch, slope, z + zStretch, s);
      const double y = std::max(1 - s[kBedGone], 0.0);
      if (y == 0) return;
      const TFilm film = FilmAt(d, melt, p.Section, bedSpeed, W * y * y);
      bed.FilmMax = std::max(bed.FilmMax, film.Thickness);
      noteThickness(film.Thickness, p.StartDepth + slope * zStretch, z + zStretch,
                    static_cast<std::size_t>(&p - path.data()));
    };
    noteFilm(state, 0);
    const auto derivative = [&](const TBedState& s, TBedState& ds, double zStretch) {
      const double H = p.StartDepth + slope * zStretch;
      const double y = std::max(1 - s[kBedGone], 0.0);
      const TFilm film = FilmAt(d, melt, p.Section, bedSpeed, std::max(W * y * y, kNarrowestBed * W));
      const double psi = film.Phi / (d.SolidDensity * bedSpeed * rootW);
      ds = {};
      ds[kBedGone] = (psi + (1 - s[kBedGone]) * slope) / (2 * H);
      ds[kMeltMade] = film.Phi * rootW * y;
      if (pool) {
        const TPoolRates r = poolRates(p, H, slope, s, poolTemperature(s), &film);
        ds[kPoolPressure] = r.Gradient;
        ds[kPoolEnthalpy] = r.Enthalpy;
        ds[kPoolShaft] = r.Shaft;
        ds[kPoolDissipation] = r.Dissipation;
        ds[kPoolBarrelHeat] = r.BarrelHeat;
        ds[kPoolClearance] = r.Clearance;
      }
    };
    // The state a distance h beyond (x, t) in one step of the pair's fifth
    // order: within a step the controller accepted, as accurate as it.
    const auto stepFrom = [&](const TBedState& x, double t, double h) {
      odeint::runge_kutta_dopri5<TBedState> rk;
      TBedState out = x;
      if (h > 0) rk.do_step(derivative, out, t, h);
      return out;
    };
    auto controlled =
        odeint::make_controlled(kAbsoluteTolerance, kRelativeTolerance, odeint::runge_kutta_dopri5<TBedState>());
    double t = 0;
    double dt = p.Length / 64;
    TBedState x = state;
    const bool lastStretch = &p == &path.back();
    const auto emitUpTo = [&](double from, const TBedState& xFrom, double upTo, bool inclusive) {
      while (nextRow < rowPositions.size()) {
        const double at = rowPositions[nextRow];
        if (at - z > upTo || (!inclusive && at - z == upTo)) break;
        rowAt(p, at - z, at, stepFrom(xFrom, from, at - z - from));
        ++nextRow;
      }
    };
    while (t < p.Length) {
      stop.ThrowIfRequested();
      if (++steps > kMaxSteps) {
        throw TScrewError(TScrewErrorKind::StepLimit, "The solid bed's march needs too many steps", "position")
            .AtPosition(z + t);
      }
      dt = std::min(dt, p.Length - t);
      TBedState trial = x;
      double tTrial = t;
      double h = dt;
      if (controlled.try_step(derivative, trial, tTrial, h) == odeint::fail) {
        dt = h;
        continue;
      }
      if (trial[kBedGone] >= 1) {
        // Melting ends within this step: u = 1 by single steps from its start.
        std::uintmax_t iterations = 100;
        const auto yAt = [&](double length) { return 1 - stepFrom(x, t, length)[kBedGone]; };
        const auto close = [&](double a, double b) { return std::abs(b - a) <= 1e-15 * (z + t + std::abs(b)); };
        const auto root = melt::GuardNumeric(
            [&] {
              return boost::math::tools::toms748_solve(yAt, 0.0, tTrial - t, 1 - x[kBedGone], 1 - trial[kBedGone],
                                                       close, iterations);
            },
            [&](melt::TNumericFailure failure) {
              return NumericScrewError(failure, "The end of melting cannot be found", "position").AtPosition(z + t);
            });
        const double length = root.first + (root.second - root.first) / 2;
        emitUpTo(t, x, t + length, false);
        TBedState atEnd = stepFrom(x, t, length);
        atEnd[kBedGone] = 1;
        rowAt(p, t + length, z + t + length, atEnd);
        bed.CompleteAt = z + t + length;
        z += t + length;
        finish(atEnd);
        return bed;
      }
      emitUpTo(t, x, tTrial, lastStretch && tTrial >= p.Length);
      const double y = 1 - trial[kBedGone];
      if (y * y > bed.SolidFractionMax) {
        bed.SolidFractionMax = y * y;
        bed.SolidFractionMaxAt = z + tTrial;
      }
      noteFilm(trial, tTrial);
      x = trial;
      t = tTrial;
      dt = h;
    }
    state = x;
    z += p.Length;
  }
  // Rows at the path's end that rounding left beyond the last step.
  for (; nextRow < rowPositions.size(); ++nextRow) rowAt(path.back(), path.back().Length, rowPositions[nextRow], state);
  const double y = 1 - state[kBedGone];
  bed.SolidFractionAtEnd = y * y;
  finish(state);
  return bed;
}

}  // namespace

TSolidBed MarchSolidBed(const TMeltingData& d, const TChannelMelt& melt, std::span<const TBedStretch> path, double W,
                        double massFlow, std::span<const double> rowPositions, TStopToken stop) {
  return MarchBed(d, melt, path, W, massFlow, rowPositions, nullptr, stop);
}

TSolidBed MarchSolidBed(const TMeltingData& d, const TChannelMelt& melt, std::span<const TBedStretch> path, double W,
                        double massFlow, std::span<const double> rowPositions, const TMeltPool& pool, TStopToken stop) {
  return MarchBed(d, melt, path, W, massFlow, rowPositions, &pool, stop);
}

}  // namespace morvane::screw
