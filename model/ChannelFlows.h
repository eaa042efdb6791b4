#pragma once
// Channel geometry and Newtonian flows of the metering channel.
//
// CalcBarrelFlows works on the barrel diameter D: helix angle, viscosity in
// kgf s/cm2, revolutions per second, drag flow Qd, pressure flow Qp and the
// channel width normal to the flight. CalcMeanFlows repeats the helix angle
// and both flows on the mean diameter D - H, reusing ViscosityKgf and
// RevsPerSecond. The helix angle and the channel width are the channel's
// geometry (model/ChannelGeometry.h), by its own expressions. Both evaluate in extended precision with the grouping of
// the formulas and throw TFloatFault at the first faulting operation.

#include "model/CalcData.h"
#include "model/ChannelGeometry.h"

namespace morvane {

void CalcBarrelFlows(TCalcData& data);
void CalcMeanFlows(TCalcData& data);

}  // namespace morvane
