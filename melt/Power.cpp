/*
 * Computes the leakage over the flights and the channel's power terms per unit length, in closed
 * form and without shared state. LeakageFlow's result can serve as the point's Leakage, which
 * ChannelPowers multiplies by the gradient.
 */
#include "melt/Power.h"

#include <cmath>
#include <numbers>

#include "melt/Melt.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"

namespace morvane::melt {
double LeakageFlow(const TCalcData& d, double clearance, double viscosityKgf, double pressure) {
  // Returns before the division, so without a clearance the viscosity is never used.
  if (clearance == 0) return 0;
  const TFaultScope scope("the leakage over the flights");
  const double pi = std::numbers::pi;
  const double axialLength = d.ScrewPitch * d.LengthRatio;
  return scope.Store(pi * pi * d.BarrelDiameter * d.BarrelDiameter * (clearance * clearance * clearance) *
                         std::tan(d.HelixAngle) * pressure / (12 * viscosityKgf * d.FlightWidth * axialLength),
                     "LeakageFlow");
}

TChannelPowers ChannelPowers(const TChannelSection& c, const TChannelPoint& p) {
  const double G = p.Gradient;
  const double drag = c.Width * c.DownSpeed * c.Depth / 2;  // Q0
  const double deficit = drag - c.Width * p.PlateFlow;      // Q0 - W q
  TChannelPowers powers;
  powers.DownShaft = c.Width * p.BarrelStress * c.DownSpeed - (1 - c.DragFactor) * drag * G;
  // With Q0 = 20, W q = 15, f_d = 0.9 and f_p = 0.8, shaft less heat is (15 - 2 + 1) G = 14 G,
  // matching Q = 18 - 4.
  powers.DownHeat = c.Width * (p.BarrelStress * c.DownSpeed - p.PlateFlow * G) - (1 - c.PressureFactor) * deficit * G;
  powers.Cross = 4 * p.CrossViscosity * c.Width * c.CrossSpeed * c.CrossSpeed / c.Depth;
  // The test keeps a clearance of 0 from dividing by zero.
  powers.Clearance =
      p.Clearance > 0 ? p.ClearanceViscosity * c.BarrelSpeed * c.BarrelSpeed * c.FlightWidth * c.CosHelix / p.Clearance
                      : 0;
  powers.Leakage = p.Leakage * G;
  return powers;
}

}  // namespace morvane::melt
