#pragma once
// A record holding the initial inputs, for driving single steps, and the
// nine inputs of a design in the report's order.

#include "model/CalcData.h"
#include "model/Inputs.h"

namespace morvane::test {

inline TCalcData InitialInputs() {
  TCalcData d;
  d.BarrelDiameter = 9.0;
  d.ChannelDepth = 0.28;
  d.ScrewPitch = 9.0;
  d.FlightWidth = 0.9;
  d.LengthRatio = 10.0;
  d.Viscosity = 2000.0;
  d.Density = 1.0;
  d.ScrewSpeed = 50.0;
  d.PressureDifference = 100.0;
  d.InputValid = true;
  return d;
}

// The nine inputs: D, H, t, e, L/D, mu, rho, N, dP.
inline TInputValues DesignInputs(double D, double H, double t, double e, double LD, double mu, double rho, double rpm,
                                 double dP) {
  TInputValues v;
  v[TInput::BarrelDiameter] = D;
  v[TInput::ChannelDepth] = H;
  v[TInput::ScrewPitch] = t;
  v[TInput::FlightWidth] = e;
  v[TInput::LengthRatio] = LD;
  v[TInput::Viscosity] = mu;
  v[TInput::Density] = rho;
  v[TInput::ScrewSpeed] = rpm;
  v[TInput::PressureDifference] = dP;
  return v;
}

// Relative difference, for reference values given to a few digits.
inline double Relative(double actual, double expected) {
  return expected == 0 ? actual : (actual - expected) / expected;
}

}  // namespace morvane::test
