#pragma once
// A record holding the initial inputs, for driving single steps.

#include "model/CalcData.h"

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

// Relative difference, for reference values given to a few digits.
inline double Relative(double actual, double expected) {
  return expected == 0 ? actual : (actual - expected) / expected;
}

}  // namespace morvane::test
