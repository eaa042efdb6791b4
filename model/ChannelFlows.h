#pragma once
// Channel geometry and Newtonian flows of the metering channel.
//
// CalcBarrelFlows works on the barrel diameter D: helix angle, viscosity in
// kgf s/cm2, revolutions per second, drag flow Qd, pressure flow Qp and the
// channel width normal to the flight. CalcMeanFlows repeats the helix angle
// and both flows on the mean diameter D - H, reusing ViscosityKgf and
// RevsPerSecond. Both evaluate in extended precision with the grouping of the
// formulas and throw TFloatFault at the first faulting operation.

#include "model/CalcData.h"

namespace morvane {

inline constexpr long double kPi = 3.141592653589793238462643383279502884L;
inline constexpr long double kPiSquared = 9.869604401089358618834490999876151135L;

void CalcBarrelFlows(TCalcData& data);
void CalcMeanFlows(TCalcData& data);

}  // namespace morvane
