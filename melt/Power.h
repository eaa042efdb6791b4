#pragma once
// Leakage over the flight clearance and the channel's powers: the one set of
// power terms the screw's march integrates along the screw and the melt's
// analysis takes over its one isothermal zone.
//
// Per unit down-channel length (erg/(s cm)), at a point of the channel of
// width W and depth H under the barrel at Vb (Vz = Vb cos(phi) down the
// channel, Vx = Vb sin(phi) across it), with the flat plate's flow q and
// barrel stress tau_b at the gradient G = dP/dz (dyn/cm3), the drag flow
// Q0 = W Vz H / 2 and the shape factors f_d, f_p:
//
//   down-channel shaft     W tau_b Vz - (1 - f_d) Q0 G
//   down-channel heat      W (tau_b Vz - q G) - (1 - f_p) (Q0 - W q) G
//   cross-channel          E_x = 4 eta(Vb/H) W Vx^2 / H        (shaft and heat)
//   clearance              E_f = eta(Vb/delta) Vb^2 e cos(phi) / delta
//                          (shaft and heat; 0 without a clearance)
//   leakage                Q_L G, the leakage back over the flights (heat)
//
// The channel carries Q = f_d Q0 - f_p (Q0 - W q); the shaft power less the
// heat is (Q - Q_L) G, the pressure work, whatever the factors. With
// f_d = f_p = 1 the down-channel terms are the flat plate's own; the factors
// split them as a Newtonian rectangular channel does (the gradient adds
// f_d Q0 G to the barrel's power, the pressure flow dissipates
// f_p W H^3 G^2 / (12 mu)).
//
//   leakage flow  Q_L = pi^2 D^2 delta^3 tan(phi) dP / (12 mu e L_ax)   (mu in kgf s/cm2)
//
// with L_ax = t (L/D). A clearance of 0 means none: no leakage and no
// clearance power.

#include <optional>

#include "model/CalcData.h"

namespace morvane::melt {

// Leakage flow back over the flights, cm3/s, at `pressure` (kgf/cm2) for a
// viscosity in kgf s/cm2; exactly 0 for a clearance of 0. Throws TFloatFault
// when the flow is beyond the number range (a clearance of 1e308 cm).
double LeakageFlow(const TCalcData& design, double clearance, double viscosityKgf, double pressure);

// The channel's cross-section and motion, cgs.
struct TChannelSection {
  double Width = 0;           // W, cm
  double Depth = 0;           // H, cm
  double BarrelSpeed = 0;     // Vb, cm/s
  double DownSpeed = 0;       // Vz
  double CrossSpeed = 0;      // Vx
  double FlightWidth = 0;     // e, cm along the axis
  double CosHelix = 0;        // cos(phi)
  double DragFactor = 1;      // f_d
  double PressureFactor = 1;  // f_p
};

// The melt's flow at a point of the channel, cgs.
struct TChannelPoint {
  double PlateFlow = 0;           // q, cm2/s
  double BarrelStress = 0;        // tau_b, dyn/cm2
  double Gradient = 0;            // G, dyn/cm3
  double CrossViscosity = 0;      // eta(Vb/H), poise
  double Clearance = 0;           // delta, cm; 0: none
  double ClearanceViscosity = 0;  // eta(Vb/delta), poise (unused without a clearance)
  double Leakage = 0;             // Q_L, cm3/s
};

// The power terms per unit down-channel length, erg/(s cm).
struct TChannelPowers {
  double DownShaft = 0;
  double DownHeat = 0;
  double Cross = 0;
  double Clearance = 0;
  double Leakage = 0;

  // Through the screw's shaft: the channel's and the clearance's.
  double Shaft() const { return DownShaft + Cross + Clearance; }
  // Into the melt as heat: the channel's, the clearance's and the leakage's.
  double Heat() const { return DownHeat + Cross + Clearance + Leakage; }
};

TChannelPowers ChannelPowers(const TChannelSection& section, const TChannelPoint& point);

struct TPowerFigures {
  double Shaft = 0;                       // W: through the barrel surface over the channel
  double Dissipation = 0;                 // W: in the channel and by the leakage over the flights
  double PressureWork = 0;                // Shaft - Dissipation, W: the output flow times the pressure rise
  double Clearance = 0;                   // W: the drag in the flight clearance
  std::optional<double> TemperatureRise;  // K; none when the output is not above 0
  std::optional<double> SpecificEnergy;   // kWh/kg; none when the output is not above 0
};

}  // namespace morvane::melt
