#pragma once
// Dies for a power-law melt (consistency m, flow index n): the flow at a
// pressure drop and, in closed form, the pressure drop that drives a flow.
//
//   capillary, radius R, length L:  Q = (pi n/(3n+1)) R^3 (R dP/(2 m L))^(1/n)
//   slit, width W, gap H, length L: Q = W (2n/(2n+1)) (H/2)^2 (H dP/(2 m L))^(1/n)
//   annulus, radii Ro > Ri:         the slit with W = pi (Ro + Ri), H = Ro - Ri
//
// At n = 1 these are the Newtonian conductances: Q = K dP / m with
// K = pi R^4/(8L) and W H^3/(12 L). A negative pressure drop gives the flow
// backwards. Units as the flow model's: cm, kgf/cm2, kgf s^n/cm2, cm3/s.
// Dimensions must be finite and above 0 (an annulus needs Ro > Ri >= 0):
// otherwise TMeltError.

namespace morvane::melt {

struct TPowerLawDie {
  enum class TKind { Capillary, Slit, Annulus } Kind = TKind::Capillary;
  double Radius = 0;  // capillary
  double Width = 0;   // slit
  double Height = 0;  // slit gap
  double Outer = 0;   // annulus
  double Inner = 0;   // annulus
  double Length = 0;
};

// The flow through the die at a pressure drop.
double PowerLawDieFlow(const TPowerLawDie& die, double pressureDrop, double consistency, double flowIndex);

// The pressure drop that drives `flow` through the die: the inverse of
// PowerLawDieFlow.
double PowerLawDiePressure(const TPowerLawDie& die, double flow, double consistency, double flowIndex);

// The Newtonian conductance K (cm3) of the die's shape: the flow at n = 1,
// m = 1, dP = 1.
double NewtonianConductance(const TPowerLawDie& die);

}  // namespace morvane::melt
