#pragma once
// Melting in the channel (Tadmor & Klein 1970; Tadmor & Gogos, ch. 9): the
// screw is flood-fed, a melt film between the barrel and the solid bed is
// dragged into a melt pool, and the bed (width X, X = W where melting starts)
// moves down the channel as a plug at V_sz = mdot / (rho_s W H1).
//
// At a cross-section, with V_j = sqrt(Vb^2 + V_sz^2 - 2 Vb V_sz cos(phi)) the
// speed of the barrel relative to the bed and V_x = Vb sin(phi):
//   film    delta = sqrt([2 k (T_b - T_m) + mu V_j^2] X / (V_x rho_m [c_s (T_m - T_s) + lambda]))
//   rate    omega = Phi sqrt(X),
//           Phi = sqrt(V_x rho_m [k (T_b - T_m) + mu V_j^2 / 2] / (2 [c_s (T_m - T_s) + lambda]))
// mu the melt's viscosity at the film's mean temperature (T_b + T_m)/2 and
// shear rate V_j / delta, found by iterating delta to a fixed point.
//
// The bed: rho_s V_sz d(H X)/dz = -Phi sqrt(X). In y = sqrt(X / W) it is
// smooth to the end of melting,
//   dy/dz = -(psi + y dH/dz) / (2 H),   psi = Phi / (rho_s V_sz sqrt(W)),
// so that a constant depth gives X/W = (1 - psi z / (2H))^2 and z_T = 2H/psi,
// and a taper H = H1 - A z gives X/W = [psi/A - (psi/A - 1) sqrt(H1/H)]^2 and
// z_T = (H1/psi)(2 - A/psi), Phi constant.
//
// The energy of melting. In the film (width X) the velocity is linear and
// T = T_m + (T_b - T_m) xi + (mu V_j^2 / 2k) xi (1 - xi), xi = y / delta:
//   dissipation  E_fm = X mu V_j^2 / delta
//   to the bed   X S / delta = omega Lambda,   S = k (T_b - T_m) + mu V_j^2 / 2,
//                Lambda = c_s (T_m - T_s) + lambda
//   conduction   X [k (T_b - T_m) - mu V_j^2 / 2] / delta, from the barrel
//   exit         T_f = T_m + 2 (T_b - T_m) / 3 + mu V_j^2 / (12 k), the mixing-cup
//                temperature the film's melt brings to the pool
//   barrel heat  Q_fm = conduction + omega c_m (T_f - T_m): the barrel supplies
//                the melt's sensible heat too, so E_fm + Q_fm = omega [Lambda + c_m (T_f - T_m)].
// The melt pool beside the bed (width W - X, mass flow mdot_p, d mdot_p/dz =
// omega) is a flat plate at its own temperature T_p without shape factors:
// its gradient G solves (W - X) q(G) = mdot_p / rho_m + c_L G, and dP/dz = G.
// The film drags the bed with F_d = tau_f X (Vb cos(phi) - V_sz) / V_j,
// tau_f = mu V_j / delta; the bed spends F_d V_sz on its pressure work
// V_sz H X G and on friction on the screw, E_bd = F_d V_sz - V_sz H X G, whose
// heat goes into the pool. The pool's enthalpy
//   d[mdot_p c_m (T_p - T_m)]/dz = omega c_m (T_f - T_m) + E_pl + E_bd + h (W - X) (T_b - T_p),
// E_pl the pool's dissipation (its plate, its cross-channel circulation, the
// clearance and the leakage over the flights), is integrated with mdot_p,
// and T_p is their ratio; at the start, where both vanish, T_p is the
// ratio's limit, found by a fixed point. The shaft power per unit length is
//   tau_f X Vb (Vb - V_sz cos(phi)) / V_j + the pool's plate, circulation and clearance,
// the dissipation plus the pressure work (V_sz H X + mdot_p / rho_m) G.
//
// Inside, cgs: cm, cm/s, g, poise, degC; k in erg/(s cm K), c_s in erg/(g K),
// lambda in erg/g. TMeltingData takes the options' units and converts once.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/StopToken.h"
#include "screw/ChannelMelt.h"

namespace morvane::screw {

// The polymer's data for melting, in the units a user gives them.
struct TMeltingData {
  double SolidDensity = 0;       // rho_s, the bed's bulk density, g/cm3
  double MeltDensity = 0;        // rho_m, g/cm3
  double SolidHeatCapacity = 0;  // c_s, J/(g K)
  double MeltConductivity = 0;   // k_m, W/(m K)
  double MeltingPoint = 0;       // T_m, degC
  double HeatOfFusion = 0;       // lambda_f, J/g (0: no latent heat)
  double SolidTemperature = 0;   // T_s, the feed's, degC
};

// One value of TMeltingData, to check it alone.
enum class TMeltingDatum {
  SolidDensity,
  MeltDensity,
  SolidHeatCapacity,
  MeltConductivity,
  MeltingPoint,
  HeatOfFusion,
  SolidTemperature,
};

// Throws TScrewError (kind Input, the quantity named as ValidateMeltingData
// names it) when `value` breaks the datum's own rule: a density, heat
// capacity or conductivity finite and above 0, a heat of fusion finite and 0
// or more, a temperature above absolute zero (melt::AboveAbsoluteZero).
void ValidateMeltingDatum(TMeltingDatum datum, double value);

// Throws TScrewError (kind Input) naming the first value that breaks its
// rule (ValidateMeltingDatum), or a feed temperature above the melting point.
void ValidateMeltingData(const TMeltingData& data);

// The channel at one cross-section, as melting sees it.
struct TMeltingSection {
  double BarrelSpeed = 0;        // Vb = pi D N, cm/s
  double HelixAngle = 0;         // phi, rad
  double BarrelTemperature = 0;  // T_b, degC
};

struct TFilm {
  double Phi = 0;        // g/(cm^1.5 s): omega = Phi sqrt(X)
  double Thickness = 0;  // delta at this X, cm
  double Viscosity = 0;  // mu, P
  std::size_t Iterations = 0;
};

// The film over a bed of width X (cm, above 0). A barrel at or below the
// melting point with no dissipation melts nothing: Phi = 0, delta = 0. Throws
// TScrewError (kind NoSolution) when the fixed point is not met in a bounded
// number of steps, (kind Melt) when the melt refuses its film.
TFilm FilmAt(const TMeltingData& data, const TChannelMelt& melt, const TMeltingSection& section, double bedSpeed,
             double bedWidth);

// The film's energy over a bed of width X (cm), per cm down the channel
// (erg/(s cm)), from its film (FilmAt) and the melt's heat capacity c_m
// (erg/(g K)).
struct TFilmEnergy {
  double MeltingRate = 0;      // omega, g/(s cm)
  double Stress = 0;           // tau_f = mu V_j / delta, dyn/cm2
  double RelativeSpeed = 0;    // V_j, cm/s
  double Dissipation = 0;      // E_fm
  double BedHeat = 0;          // omega Lambda, what the bed takes to melt
  double Conduction = 0;       // from the barrel through the film
  double ExitTemperature = 0;  // T_f, degC
  double BarrelHeat = 0;       // Q_fm
  double Shaft = 0;            // the barrel's work on the film
  double Drag = 0;             // F_d, the film's pull on the bed down the channel, dyn/cm
};
TFilmEnergy FilmEnergyAt(const TMeltingData& data, const TMeltingSection& section, double bedSpeed, double bedWidth,
                         const TFilm& film, double meltHeatCapacity);

// What the melt pool beside the bed needs of the channel and the march, in
// cgs; none: the bed's march alone.
struct TMeltPool {
  double HeatCapacity = 0;   // c_m, erg/(g K)
  double HeatTransfer = 0;   // h, erg/(s cm2 K)
  double FlightWidth = 0;    // e, cm along the axis
  double Clearance = 0;      // delta, cm; 0: no clearance, no leakage
  double LeakageScale = 0;   // c_L times the clearance's viscosity, cm3/s per dyn/cm3 times P
  double InletPressure = 0;  // dyn/cm2, where melting starts
};

// One stretch of the bed's path: a down-channel length over which the depth
// runs linearly and the section's conditions hold.
struct TBedStretch {
  double Length = 0;      // down-channel, cm
  double StartDepth = 0;  // H at its start, cm
  double EndDepth = 0;    // H at its end, cm
  TMeltingSection Section;
  // Starve fed: the pool runs partly filled over the stretch, with no
  // gradient, as a filled pool f times as wide (f its melt over the full
  // pool's flow with no gradient): its channel's dissipation and barrel heat
  // scale with f, the clearance's drag does not; the film is as when filled.
  bool PartlyFilled = false;
};

struct TBedRow {
  double Position = 0;       // z, down-channel from where melting starts, cm
  double SolidFraction = 0;  // X / W
  double MeltingRate = 0;    // omega, g/(cm s)
  double Film = 0;           // delta, cm
  double MeltMade = 0;       // the melt made so far, g/s
  double SolidsLeft = 0;     // rho_s V_sz H X, g/s
  // With the pool: its pressure (dyn/cm2), gradient (dyn/cm3, down the
  // channel) and temperature (degC).
  double Pressure = 0;
  double PressureGradient = 0;
  double PoolTemperature = 0;
  // Over a partly filled stretch: the pool's fill factor (1 where filled).
  double PoolFill = 1;
};

// The melt pool where the bed's path ends (at the end of melting or of the
// path), in cgs, and what it met on the way.
struct TPoolEnd {
  double Pressure = 0;         // dyn/cm2
  double Temperature = 0;      // T_p, degC
  double MassFlow = 0;         // mdot_p, g/s
  double ShaftPower = 0;       // erg/s over the path
  double Dissipation = 0;      // erg/s
  double BarrelHeat = 0;       // erg/s
  double Clearance = 0;        // erg/s: the flights' clearance, a part of the shaft power and the dissipation
  double PeakTemperature = 0;  // the pool's hottest at the rows and the steps' ends
  double PeakAt = 0;           // z
  double LowestPressure = 0;   // dyn/cm2, at the rows and the steps' ends
  double LowestPressureAt = 0;
  // The first z where the bed's friction on the screw, E_bd, is below 0:
  // the pool's gradient holds the bed back harder than the film drags it.
  std::optional<double> BedFrictionNegativeAt;
};

// Where the melt film is thicker than the channel is deep: a film the model
// gives and no channel holds. The first and the last such place among the
// rows and the steps' ends, and the thickest film there with the depth under
// it. The bed's march gives positions down the channel from where melting
// starts and the path's stretches; the profile, positions along the screw and
// its zones.
struct TThickFilm {
  double Start = 0;  // cm
  double End = 0;    // cm
  std::size_t StartPart = 0;
  std::size_t EndPart = 0;
  double Film = 0;   // cm
  double Depth = 0;  // cm
};

struct TSolidBed {
  std::vector<TBedRow> Rows;         // at the rows' positions, then one where melting is complete
  std::optional<double> CompleteAt;  // z where X reaches 0
  double SolidFractionAtEnd = 0;     // X / W where the path ends (0 when complete)
  double FilmMax = 0;                // cm, at the rows and the steps' ends
  // The widest bed, at the steps' ends and the rows: above 1 where a taper
  // squeezes the bed faster than it melts (X > W, which no channel holds).
  double SolidFractionMax = 1;
  double SolidFractionMaxAt = 0;  // z
  // None: the film fits the channel everywhere.
  std::optional<TThickFilm> ThickFilm;
  // With the pool.
  std::optional<TPoolEnd> Pool;
};

// Marches the bed from X = W at the start of the first stretch over the
// stretches, with the channel width W and the mass flow mdot (g/s), the bed
// moving at V_sz = mdot / (rho_s W H1), H1 the first stretch's start depth; stops
// where melting is complete. `points` evenly spaced rows over the path, its
// ends included. Throws TScrewError for bad data or stretches (Input), a film
// without a fixed point (NoSolution), a step limit (StepLimit); TStopped
// once `stop` asks for it, polled at every step.
TSolidBed MarchSolidBed(const TMeltingData& data, const TChannelMelt& melt, std::span<const TBedStretch> path,
                        double channelWidth, double massFlow, std::size_t points = 101, TStopToken stop = {});
// The same with a row at each of `rowPositions` (z from the path's start,
// ascending, within the path) up to the end of melting, and one there.
TSolidBed MarchSolidBed(const TMeltingData& data, const TChannelMelt& melt, std::span<const TBedStretch> path,
                        double channelWidth, double massFlow, std::span<const double> rowPositions,
                        TStopToken stop = {});
// The same with the melt pool beside the bed: its pressure from the pool's
// gradient, its temperature from its energy, and the powers of the film, the
// bed and the pool. Throws as above, and TScrewError (NoSolution) when the
// pool's temperature at the start has no fixed point.
TSolidBed MarchSolidBed(const TMeltingData& data, const TChannelMelt& melt, std::span<const TBedStretch> path,
                        double channelWidth, double massFlow, std::span<const double> rowPositions,
                        const TMeltPool& pool, TStopToken stop = {});

}  // namespace morvane::screw
