#pragma once
// Leakage over the flight clearance, shaft power, viscous dissipation and the
// adiabatic melt temperature rise of the metering channel (flat plates, no
// side walls), from a design's evaluated record: its geometry and its
// uncorrected barrel flows Qd, Qp, with a = Qp/Qd.
//
//   leakage      Q_L = pi^2 D^2 delta^3 tan(phi) dP / (12 mu e L_ax)   (mu in kgf s/cm2)
//   shaft power  P   = (mu Vb^2 W Z / H) [cos^2(phi) (1 + 3a)   + 4 sin^2(phi)]
//   dissipation  E   = (mu Vb^2 W Z / H) [cos^2(phi) (1 + 3a^2) + 4 sin^2(phi)]
//   clearance    P_f = mu Vb^2 e L_ax / (delta tan(phi))                 (delta > 0)
//   rise         dT  = (E + P_f) / (rho c_p Q),  Q = Qd - Qp
//   energy       (P + P_f) / 1000 / (3.6 Q rho)  kWh/kg
//
// with Vb = pi D N, Z = t (L/D) / sin(phi), L_ax = t (L/D). The powers are
// computed from the viscosity in poise and lengths in cm (erg/s, then W), not
// through the report's rounded kgf conversion. P - E is the pressure work
// Q dP. A clearance of 0 means none: no leakage and no clearance power.

#include <optional>

#include "model/CalcData.h"

namespace morvane::melt {

// Leakage flow back over the flights, cm3/s, at `pressure` (kgf/cm2) for a
// viscosity in kgf s/cm2; exactly 0 for a clearance of 0. Throws TFloatFault
// when the flow is beyond the number range (a clearance of 1e308 cm).
double LeakageFlow(const TCalcData& design, double clearance, double viscosityKgf, double pressure);

struct TPowerFigures {
  double Shaft = 0;                       // P, W: through the barrel surface over the channel
  double Dissipation = 0;                 // E, W
  double PressureWork = 0;                // P - E, W
  double Clearance = 0;                   // P_f, W
  std::optional<double> TemperatureRise;  // K; none when the flow Q is not above 0
  std::optional<double> SpecificEnergy;   // kWh/kg; none when the flow Q is not above 0
};

// `design` is an evaluated record (barrel stage done); viscosities in poise:
// the channel's and the clearance's (the same for a Newtonian melt).
// heatCapacity in J/(g K). Throws TMeltError for a negative clearance or a
// heat capacity that is not above 0, and TFloatFault naming the figure when
// one is beyond the number range (a heat capacity of 1e-320 J/(g K): an
// infinite temperature rise).
TPowerFigures PowerFigures(const TCalcData& design, double channelViscosity, double clearanceViscosity,
                           double clearance, double heatCapacity);

}  // namespace morvane::melt
