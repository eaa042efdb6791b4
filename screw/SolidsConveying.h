#pragma once
// The feed section (Darnell & Mol): the pellets move from the hopper as a
// rigid, isothermal plug of bulk density rho_b under an isotropic stress P,
// sliding on the barrel with friction f_b and on the root and flanks with
// f_s; then the delay zone, where a melt film grows on the plug until it
// is one clearance thick and steady melting starts (Kacir & Tadmor).
//
// At the local depth H, with D_s = D - 2H at the root and Dm = D - H the
// mean diameter, tan(phi_i) = t / (pi D_i), W_i = (t - e) cos(phi_i) and
// the axial section A_x = pi H Dm (1 - e/t):
//
//   kinematics  V_pl = Vb tan(theta) tan(phi) / (tan(theta) + tan(phi)),
//               mdot = rho_b V_pl A_x; theta is the conveying angle, from
//               the circumference to the barrel's velocity relative to the plug;
//               inverse tan(theta) = v tan(phi) / (tan(phi) - v), v = mdot / (rho_b Vb A_x)
//   balance     cos(theta) = K sin(theta) + M,
//               K = (Dm/D) (sin(phi_m) + f_s cos(phi_m)) / (cos(phi_m) - f_s sin(phi_m)),
//               M = (f_s/f_b) sin(phi) [(W_s/W) A_s + 2 (H/W) A_m]
//                   + (H W_m / (f_b W)) sin(phi_m) A_m Gamma,
//               A_s = K + (D_s/D) cot(phi_s), A_m = K + (Dm/D) cot(phi_m)
//   gradient    Gamma = (1/P) dP/dz
//               = [f_b W (cos(theta) - K sin(theta)) - f_s sin(phi) (W_s A_s + 2 H A_m)]
//                 / (H W_m sin(phi_m) A_m)
//   capacity    Gamma = 0: M0, sin(theta0) = (sqrt(1 + K^2 - M0^2) - K M0) / (1 + K^2),
//               mdot0 = mdot(theta0); the hopper cannot push, so no higher rate is conveyed
//   powers      per unit z: shaft f_b P W Vb cos(theta), barrel friction
//               f_b P W Vb sin(phi) / sin(theta + phi), pressure work (mdot/rho_b) dP/dz,
//               screw friction the rest
//
// z runs down the channel at the barrel (dz = dx / sin(phi)). P obeys
// d ln P / dz = Gamma(theta(mdot, H), H) from P1 = P_in + P_h, P_h the bulk
// solids' stress at the throat: P1 e^(Gamma z) at a constant depth, the
// same local law on a taper. The plug is isothermal: its friction heat
// leaves through the barrel.
//
// The delay: the film grows with no pool as d(delta_f^2)/dz = 2 S / (V_sz rho_m Lambda),
// S = k_m (T_b - T_m) + mu V_j^2 / 2, Lambda = c_s (T_m - T_s) + lambda_f,
// V_sz = mdot / (rho_s W H), mu at V_j / delta_D and (T_b + T_m) / 2, up to
// delta_D, the flight clearance. At a constant depth
// Delta z_D = V_sz rho_m Lambda delta_D^2 / (2 S).
//
// Inside, cgs: cm, cm/s, g/s, dyn/cm2, erg/s, rad.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/ChannelGeometry.h"
#include "model/StopToken.h"
#include "screw/ChannelMelt.h"
#include "screw/Melting.h"

namespace morvane::screw {

// The bulk solids' stress at the throat when none is given, kgf/cm2.
inline constexpr double kDefaultThroatStress = 0.03;
// Where the feed's pressure stops: no die or screw holds more, kgf/cm2.
inline constexpr double kFeedPressureLimit = 1e6;

// The plug's friction on the barrel and on the screw (root and flanks).
struct TFeedFriction {
  double Barrel = 0;  // f_b, above 0
  double Screw = 0;   // f_s, 0 or more
};

// The plug's channel at one depth, and the balance's coefficients there.
struct TPlugSection {
  double Depth = 0;       // H, cm
  double HelixAngle = 0;  // phi at the barrel
  double MeanAngle = 0;   // phi_m at D - H
  double Width = 0;       // W at the barrel, cm
  double RootWidth = 0;   // W_s, cm
  double MeanWidth = 0;   // W_m, cm
  double AxialArea = 0;   // A_x, cm2
  double K = 0;
  double RootFactor = 0;  // A_s
  double MeanFactor = 0;  // A_m
  double M0 = 0;          // M with no gradient
};

// The section at `depth` (above 0, below D / 2) for the friction.
TPlugSection PlugSectionAt(const TChannelGeometry& geometry, double depth, const TFeedFriction& friction);

// The plug's mass flow (g/s) at the conveying angle theta (rad).
double PlugMassFlow(const TPlugSection& section, double barrelSpeed, double bulkDensity, double theta);
// The conveying angle for a mass flow: none where the flow is 0 or less,
// or reaches rho_b Vb A_x tan(phi) (the plug as fast as the flight's own
// axial travel).
std::optional<double> ConveyingAngle(const TPlugSection& section, double barrelSpeed, double bulkDensity,
                                     double massFlow);
// Gamma = (1/P) dP/dz at the conveying angle, 1/cm.
double PlugPressureGradient(const TPlugSection& section, const TFeedFriction& friction, double theta);

struct TFeedCapacity {
  double Angle = 0;     // theta0, rad
  double MassFlow = 0;  // mdot0, g/s
};
// The largest rate the section conveys without a falling pressure.
TFeedCapacity FeedCapacityAt(const TPlugSection& section, double barrelSpeed, double bulkDensity);

// The plug's powers per unit z, erg/(s cm), at the stress P (dyn/cm2).
struct TPlugPowers {
  double Shaft = 0;
  double BarrelFriction = 0;
  double PressureWork = 0;
  double ScrewFriction = 0;
};
TPlugPowers PlugPowersAt(const TPlugSection& section, const TFeedFriction& friction, double barrelSpeed,
                         double bulkDensity, double massFlow, double theta, double pressure);

// One stretch of the feed's path: a down-channel length over which the
// depth runs linearly.
struct TFeedStretch {
  double Length = 0;      // down-channel, cm
  double StartDepth = 0;  // cm
  double EndDepth = 0;    // cm
};

struct TFeedMarch {
  std::vector<double> RowPressures;  // dyn/cm2, at each row asked for
  double EndPressure = 0;            // dyn/cm2, where the path ends (or the limit where it stops)
  double InletAngle = 0;             // theta at the path's start, rad
  TFeedCapacity Capacity;            // the least over the path
  double CapacityAt = 0;             // z where it is least
  // Over the path, erg/s.
  double ShaftPower = 0;
  double BarrelFriction = 0;
  double PressureWork = 0;
  double ScrewFriction = 0;
  // z where the pressure reaches kFeedPressureLimit; the march stops there.
  std::optional<double> PressureLimitAt;
};

// The plug conveyed at `massFlow` (g/s) over the path from the stress
// `startPressure` (dyn/cm2, above 0), with a row at each of `rowPositions`
// (z, ascending, within the path). Throws TScrewError (Input) for bad
// friction, density or stretches, (NoSolution, the field "feed capacity"
// with the least capacity in kg/hr) for a rate above the capacity anywhere
// on the path; TStopped once `stop` asks for it, polled at every step.
TFeedMarch MarchFeed(const TChannelGeometry& geometry, const TFeedFriction& friction, double bulkDensity,
                     double barrelSpeed, double massFlow, std::span<const TFeedStretch> path, double startPressure,
                     std::span<const double> rowPositions, TStopToken stop = {});

// One stretch of the delay zone's path: its length and depths, and the
// barrel's temperature over it.
struct TDelayStretch {
  TFeedStretch Stretch;
  double BarrelTemperature = 0;  // degC
};

struct TDelay {
  double Length = 0;  // Delta z_D, down-channel, cm
  std::size_t EndStretch = 0;
};

// The delay zone for a film of `clearance` (cm, 0 or more) over the path:
// none when the path ends first.
std::optional<TDelay> DelayZone(const TMeltingData& data, const TChannelMelt& melt, double barrelSpeed,
                                double helixAngle, double channelWidth, double massFlow, double clearance,
                                std::span<const TDelayStretch> path);

}  // namespace morvane::screw
