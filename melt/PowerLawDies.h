#pragma once
// Dies for a power-law melt (consistency m, flow index n): the flow at a
// pressure drop and, in closed form, the pressure drop that drives a flow,
// through the die's duct (melt/Die.h):
//
//   round duct, radius R, length L:  Q = (pi n/(3n+1)) R^3 (R dP/(2 m L))^(1/n)
//   flat duct, width W, gap H, length L: Q = W (2n/(2n+1)) (H/2)^2 (H dP/(2 m L))^(1/n)
//
// A capillary is a round duct, a slit a flat one, an annulus the flat duct
// W = pi (Ro + Ri), H = Ro - Ri. At n = 1 these are the Newtonian
// conductances of the ducts: Q = K dP / m with K = pi R^4/(8L) and
// W H^3/(12 L) (DuctConductance). A negative pressure drop gives the flow
// backwards. Units as the flow model's: cm, kgf/cm2, kgf s^n/cm2, cm3/s.
// Dimensions must be finite and above 0 (an annulus needs Ro > Ri >= 0), the
// die must have a duct: otherwise TMeltError.

#include "melt/Die.h"

namespace morvane::melt {

// The flow through the die at a pressure drop.
double PowerLawDieFlow(const TDie& die, double pressureDrop, double consistency, double flowIndex);

// The pressure drop that drives `flow` through the die: the inverse of
// PowerLawDieFlow.
double PowerLawDiePressure(const TDie& die, double flow, double consistency, double flowIndex);

// The Newtonian conductance (cm3) of the die's duct: the flow at n = 1,
// m = 1, dP = 1. For a capillary and a slit it is the die's K; for an
// annulus that of its unrolled slit, which tends to K as the gap closes.
double DuctConductance(const TDie& die);

}  // namespace morvane::melt
