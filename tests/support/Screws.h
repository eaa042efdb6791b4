#pragma once
// Screws and pellets the screw tests share.

#include "screw/March.h"
#include "screw/Melting.h"

namespace morvane::test {

// D = 6 cm, square pitch, e = 0.6 cm, 50 rpm, a melt of 0.78 g/cm3.
inline screw::TScrewDesign SixCentimetreScrew() {
  screw::TScrewDesign d;
  d.BarrelDiameter = 6;
  d.ScrewPitch = 6;
  d.FlightWidth = 0.6;
  d.ScrewSpeed = 50;
  d.Density = 0.78;
  return d;
}

// Pellets of the order of a polyethylene (for the arithmetic, not a grade),
// their bulk density given.
inline screw::TMeltingData PolymerPellets(double solidDensity = 0.55) {
  screw::TMeltingData d;
  d.SolidDensity = solidDensity;
  d.MeltDensity = 0.78;
  d.SolidHeatCapacity = 2.3;
  d.MeltConductivity = 0.25;
  d.MeltingPoint = 110;
  d.HeatOfFusion = 130;
  d.SolidTemperature = 25;
  return d;
}

}  // namespace morvane::test
