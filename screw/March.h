#pragma once
// The screw along its length: pressure and melt temperature marched from the
// hopper to the discharge through the zones (Tadmor & Gogos; Tadmor & Klein).
//
// With phi = atan(t / (pi D)), W = cos(phi) (t - e), Vb = pi D N,
// Vz = Vb cos(phi), Vx = Vb sin(phi), at each axial position x (local depth
// H, melt temperature T) and a mass flow mdot fixed along the screw:
//
//   channel flow  Q(G) = f_d Q0 - f_p (Q0 - W q(G)),  Q0 = W Vz H / 2
//   leakage       Q_L  = c_L G,  c_L = pi^2 D^2 delta^3 tan(phi) / (12 mu_f e sin(phi)),
//                 mu_f the viscosity at Vb / delta
//   gradient      G = dP/dz solves Q(G) = mdot / rho + Q_L(G)   (bracketing, TOMS 748)
//   energy        mdot c_p dT/dz = E_z + E_x + E_f + Q_L G + h W (T_b - T)
//                 E_z = W (tau_b Vz - q G) - (1 - f_p) (Q0 - W q) G, E_x = 4 eta(Vb/H) W Vx^2 / H,
//                 E_f = eta(Vb/delta) Vb^2 e cos(phi) / delta (0 without a clearance),
//                 Q_L G the leakage's dissipation over the flights
//   shaft power   W tau_b Vz - (1 - f_d) Q0 G + E_x + E_f
//
// (the power terms: melt::ChannelPowers, as the melt's analysis takes them)
// with dz = dx / sin(phi); q and tau_b the flat plate's flow and barrel
// stress (TChannelMelt). f_d, f_p: the report's Fde Fdc and Fpe Fpc at the
// local depth, the exact series Fd(H/W) Fdc and Fp(H/W) Fpc, or none (1, 1).
// (P, T) and the running powers are integrated over x with a dense-output
// Dormand-Prince 5(4) stepper (Boost.Odeint, relative tolerance 1e-10),
// restarted at every zone boundary, with a bounded number of steps. Pressure
// work does not heat the melt: the shaft power is the dissipation plus the
// pressure work (mdot / rho) G, whatever the factors. With f_d = f_p = 1 the
// powers are the flat plate's; the factors split them as a Newtonian
// rectangular channel does (the gradient adds f_d Q0 G to the barrel's power,
// the pressure flow dissipates f_p W H^3 G^2 / (12 mu)).
//
// Inside, everything is cgs (poise, cm, dyn/cm2, erg/s); what comes in and
// goes out is in the report's units: pressures kgf/cm2 (1 kgf/cm2 =
// 10^5 / 0.10197 dyn/cm2, the report's factor), output kg/hr, powers W,
// temperatures degC, lengths cm, heat capacity J/(g K), h W/(m2 K).
//
//   TScrewDesign design = ScrewDesignOf(InitialInputValues());
//   TNewtonianChannelMelt melt(2000, 0, 0);
//   TScrewProfile p = MarchScrew(design, {}, melt, {}, TGivenDischargePressure{100});
//   p.Output  ~ 78.15 kg/hr (the report's Output (1))

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Inputs.h"
#include "model/StopToken.h"
#include "screw/ChannelMelt.h"
#include "screw/Melting.h"
#include "screw/SolidsConveying.h"
#include "screw/Zones.h"

namespace morvane::screw {

// 1 kgf/cm2 in dyn/cm2, with the report's factor 0.10197 (its viscosity in
// kgf s/cm2 is 0.10197 poise / 10^5): pressures over viscosities meet the
// report's flows.
inline constexpr double kDynPerKgf = static_cast<double>(100000.0L / 0.10197L);
// 1 J = 10^7 erg.
inline constexpr double kErgPerJoule = 1e7;

// The screw's geometry and running conditions, as the report's inputs give them.
struct TScrewDesign {
  double BarrelDiameter = 0;  // D, cm
  double ScrewPitch = 0;      // t, cm
  double FlightWidth = 0;     // e, cm, along the axis
  double ScrewSpeed = 0;      // N, rpm
  double Density = 0;         // rho, g/cm3
  // The report's screw, for a march without zones: one zone of L/D turns at this depth.
  double ChannelDepth = 0;  // H, cm
  double LengthRatio = 0;   // L/D
};

TScrewDesign ScrewDesignOf(const TInputValues& inputs);

// The report's section as zones: one zone of L/D turns at the channel depth.
std::vector<TZone> DefaultZones(const TInputValues& inputs);

enum class TFactorSet { Report, Exact, None };

// "report", "exact", "none".
std::string_view FactorSetName(TFactorSet factors);
std::optional<TFactorSet> FactorSetByName(std::string_view name);

// Melting along the screw (Melting.h): the screw is flood-fed with solids
// at the feed temperature; the bed melts from the start of the second zone
// (a screw of one zone: from its start), or from StartTurn turns from the
// hopper, under the barrel temperature of each zone it passes. The melt
// pool beside the bed builds pressure from the inlet's by its own gradient
// and takes the temperature its energy gives; where the bed is gone the melt
// march takes the pool's melt on from its pressure and temperature to the
// discharge. The solids' own pressure is not modelled: up to the start of
// melting the profile holds the inlet pressure.
struct TMeltingOptions {
  TMeltingData Data;
  std::optional<double> StartTurn;  // turns from the hopper

  // The feed section (SolidsConveying.h). With it the plug carries its
  // pressure from P_in + P_h at the hopper, rising as Darnell & Mol's
  // balance says, to where melting starts; a rate above the least capacity
  // of that stretch is refused (NoSolution, "feed capacity"). Without a
  // StartTurn, melting starts after the delay zone: x_D is the start of the
  // first zone after the first whose barrel is above the melting point (0
  // for one zone), the film grows there to the flight clearance. None: the
  // feed is not modelled, the pressure held at the inlet's to the end of
  // melting.
  struct TConveying {
    TFeedFriction Friction;
    double ThroatStress = kDefaultThroatStress;  // P_h, kgf/cm2
  };
  std::optional<TConveying> Conveying;
};

struct TMarchOptions {
  TFactorSet Factors = TFactorSet::Report;
  double FlightClearance = 0;              // delta, cm; 0: no leakage, no clearance power
  double HeatCapacity = 2.0;               // c_p, J/(g K)
  double HeatTransfer = 0;                 // h, barrel to melt, W/(m2 K); 0: adiabatic
  double InletPressure = 0;                // P_in, kgf/cm2
  double InletTemperature = 0;             // T_in, degC (from the melt: InletTemperatureOf)
  std::size_t ProfilePoints = 101;         // evenly spaced rows over the screw, both ends included (2 or more)
  std::size_t MaxSteps = 5000;             // the most steps one march may take over the whole screw (one that
                                           // cannot end within them, a stiff melt's, stops as soon as that is sure)
  std::optional<TMeltingOptions> Melting;  // none: the screw is fed with melt at the inlet temperature
  // Polled at every step of the solid bed and of the melt, and before every
  // march a flow condition tries: a stop throws TStopped within a step.
  TStopToken Stop;
};

// The three ways to fix the flow. For a discharge pressure or dies the flow
// is bracketed from the drag flow outwards (doubling up or halving down, then
// TOMS 748), a march for each try. Where the discharge pressure is not
// monotonic in the flow (a melt that runs hotter and thinner as the flow
// falls) the root found is the first one met from the drag flow: the
// highest flow below it, or the lowest above it.
struct TGivenOutput {
  double Output = 0;  // kg/hr
};
struct TGivenDischargePressure {
  double Pressure = 0;  // P(X), kgf/cm2
};
// Dies at the discharge: their pressure drop (kgf/cm2) for a volumetric flow
// (cm3/s) of the melt at a temperature (degC). The flow is found so that
// P(X) - P_in equals the drop at the discharge temperature T(X). A drop that
// is not a finite number is a TScrewError (NotFinite); what the callable
// throws passes through as it is.
using TDiesPressureDrop = std::function<double(double flow, double temperature)>;
struct TGivenDies {
  TDiesPressureDrop PressureDrop;
};
// Starve feeding: a feeder meters melt (or pellets) at this rate into a screw with dies
// at the discharge. Over the filled length from x_f to the discharge the
// screw builds what the dies need: x_f solves P(X) - P_in = the dies' drop
// at (mdot, T(X)); before it the channel runs partly filled at the inlet
// pressure with no gradient, the fill factor f = mdot / (rho f_d Q0) of
// its width carrying the melt: the channel's dissipation and the barrel's
// heat scale with f, the clearance's drag does not. The most the screw
// takes is the flood-fed rate through the dies (x_f = 0), at most the full
// channel's drag flow at the inlet (feed-limited above it): a rate above it
// cannot be delivered (CannotDeliver, NoSolution), nor one the channel
// cannot carry partly filled somewhere before x_f (f above 1 there:
// NoSolution, "fill factor"). Fed with pellets (the plug modelled, else
// refused), the pellets before x_f lie loose, with no stress and no
// friction, their f the rate over the plug's mdot0 at the depth; a plug
// forming at x_f starts at P1; the pool and the melt before it run partly
// filled as the melt does; the most the screw takes is at most the feed
// section's least mdot0. Dies alone (TGivenDies) that would take more than
// that run the screw starved at it (TFillProfile::FeedLimited).
struct TGivenFeedRate {
  double Output = 0;  // kg/hr
  TDiesPressureDrop PressureDrop;
};
using TFlowCondition = std::variant<TGivenOutput, TGivenDischargePressure, TGivenDies, TGivenFeedRate>;

struct TProfileRow {
  double Position = 0;          // x, cm from the first zone's start
  double Turn = 0;              // x / t
  std::size_t Zone = 0;         // counted from 0 at the hopper
  double Depth = 0;             // H, cm
  double Pressure = 0;          // P, kgf/cm2
  double Temperature = 0;       // T, degC
  double ShearRate = 0;         // Vb / H, 1/s
  double Viscosity = 0;         // eta(Vb / H, T), poise
  double PressureGradient = 0;  // dP/dx, kgf/cm2 per cm of the axis
  // The melt at the screw root runs back towards the hopper: the pressure
  // gradient outweighs the drag there (for a Newtonian melt without
  // factors, a pressure flow above a third of the drag flow).
  bool BackFlow = false;
  // With melting: the solid bed's share of the channel's width X / W (1 in
  // the solids before melting starts, 0 in the melt), and the melting rate
  // omega, g/s per cm down the channel. Before melting starts the row holds
  // solids alone: its temperature is the feed's, and it has no melt
  // viscosity (HasMelt false, Viscosity 0). While the bed melts, the row's
  // pressure, gradient, temperature and viscosity are the melt pool's.
  double SolidFraction = 0;
  double MeltingRate = 0;
  bool HasMelt = true;

  // The feed section's rows, with the plug modelled: the solids' stress,
  // kgf/cm2 (the row's Pressure is the same). None elsewhere.
  std::optional<double> SolidsPressure;
  enum class TPhase { Solids, Melting, Melt };
  // Solids alone (the feed and the delay), the bed melting, or melt.
  TPhase Phase = TPhase::Melt;
  // Starve feeding: the share of the channel's width the melt fills where
  // it runs partly filled (before the filled length); 1 where it is full.
  double FillFactor = 1;
};

// "solids", "melting", "melt".
std::string_view RowPhaseName(TProfileRow::TPhase phase);

// A starve-fed screw's fill (TGivenFeedRate).
struct TFillProfile {
  double FilledFrom = 0;  // x_f, cm from the hopper: the channel is full from here to the discharge
  double FillFactor = 1;  // at the inlet, mdot / (rho f_d Q0), or over the plug's mdot0 fed with pellets
  // Dies that would take more than the feed section conveys (TGivenDies
  // with the plug modelled): the screw runs starved at the feed's mdot0.
  bool FeedLimited = false;
};

// Where and how the bed melted, axial positions in cm from the hopper.
struct TMeltingProfile {
  double Start = 0;                     // where melting starts
  std::optional<double> CompleteAt;     // where the bed is gone; none: solids reach the discharge
  double SolidFractionAtDischarge = 0;  // X / W there (0 when complete)
  double FilmMax = 0;                   // the thickest melt film, cm
  double SolidFractionMax = 1;          // the widest bed: above 1 where a taper squeezes it
  double SolidFractionMaxAt = 0;        // where, cm
  double FilmTemperature = 0;           // the melt pool's where melting completes (or at the discharge), degC
  std::optional<TThickFilm> ThickFilm;  // a film thicker than the channel is deep: where, in which zones
  // The first place (cm) where the bed's friction on the screw comes out
  // below 0: the pool's gradient holds the bed back harder than the film
  // drags it, which the model does not hold. None: nowhere.
  std::optional<double> BedFrictionNegativeAt;
};

// Where the shaft power goes in (W); the parts sum to the shaft power.
struct TPowerSplit {
  double FeedFriction = 0;  // the solids' friction in the feed section (0 while the feed is not modelled)
  double Melting = 0;       // the melting zone's film, bed and pool, their clearance apart
  double Channel = 0;       // the melt's channel after melting (or over the whole screw fed with melt)
  double Clearance = 0;     // the flights' clearance over the melt and the pool
};

struct TScrewProfile {
  double MassFlow = 0;  // mdot, g/s
  double Output = 0;    // kg/hr
  std::vector<TProfileRow> Rows;
  double ShaftPower = 0;            // W: the barrel's drag over the channel, the cross-channel flow, the clearance
  double Dissipation = 0;           // W
  double PressureWork = 0;          // W: shaft power less dissipation, the flow times the pressure rise
  double BarrelHeat = 0;            // W: into the melt through the barrel (negative: out)
  double PeakTemperature = 0;       // degC: the march's highest over every step, and no row's above it
  double PeakPosition = 0;          // cm
  double DischargePressure = 0;     // P(X), kgf/cm2
  double DischargeTemperature = 0;  // T(X), degC
  double LowestPressure = 0;        // kgf/cm2: the lowest over the inlet, every step's end and every row
  double LowestPressureAt = 0;      // cm
  double ResidenceTime = 0;         // s: the channel's volume over the volumetric flow
  double Length = 0;                // X, cm
  std::size_t Steps = 0;            // steps of the last march
  std::size_t Marches = 0;          // marches the flow condition took
  // With melting. The powers cover the melting zone and the melt march
  // after it; the peak is the melt pool's over the bed or the melt march's
  // after it; with solids at the discharge the discharge figures are the
  // melt pool's (its pressure, its temperature).
  std::optional<TMeltingProfile> Melting;
  // The shaft power by where it goes in.
  TPowerSplit Power;
  // The drive: the shaft power's torque on the screw (DriveTorque), N m.
  double Torque = 0;
  // Starve fed (TGivenFeedRate): where the channel fills; none: flood fed.
  std::optional<TFillProfile> Fill;

  // The feed section's plug, when it is modelled (TMeltingOptions::Conveying).
  // Its shaft power and friction are in the totals above: the friction's
  // heat counts as dissipation and leaves through the barrel (negative
  // barrel heat), its pressure work as pressure work.
  struct TFeed {
    double ConveyingAngle = 0;  // theta at the hopper, rad
    double Capacity = 0;        // the least over the feed section, kg/hr
    double CapacityAt = 0;      // where, cm
    double StartPressure = 0;   // P_in + P_h, kgf/cm2
    double EndPressure = 0;     // where the feed section ends, kgf/cm2
    double DelayStart = 0;      // x_D, cm (the end, where melting starts at a given turn)
    double End = 0;             // x_M, cm: where melting starts
    double ShaftPower = 0;      // W
    double BarrelFriction = 0;  // W
    double ScrewFriction = 0;   // W
    double PressureWork = 0;    // W
    double Friction() const { return BarrelFriction + ScrewFriction; }
  };
  std::optional<TFeed> Feed;
};

// The drive's torque (N m) for a shaft power (W) at a screw speed (rpm):
// M = P / (2 pi N), N in rev/s, so M = 60 P / (2 pi n). Whatever the shaft
// power covers (the channel, the clearance, and what else the profile's
// shaft power sums) the torque covers too.
//   DriveTorque(370, 50) ~ 70.66 N m
double DriveTorque(double shaftPower, double screwSpeed);

// Marches the melt down the screw for the flow condition; without zones, down
// the report's screw (DefaultZones of the design). Throws TScrewError:
// bad design, zones or options (Input, Zone), a melt that refuses (Melt), a
// figure leaving the number range (NotFinite), no flow meeting the condition
// (NoSolution), a march needing more than MaxSteps steps or stalling, its
// message saying why (StepLimit, the quantity "step" with the step's length
// where it stalled); throws TStopped once options.Stop asks for it. No
// figure it returns is a NaN or an infinity.
TScrewProfile MarchScrew(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
                         const TMarchOptions& options, const TFlowCondition& condition);

}  // namespace morvane::screw
