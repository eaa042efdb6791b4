#pragma once
// Flows of a generalized Newtonian melt (any TViscosityLaw): the inverse of
// its flow curve, and the dies. The flat-plate channel flow, PlateFlow, is
// declared with the laws in melt/Viscosity.h and defined beside these.
//
// Units cgs, no kgf conversion: cm, dyn/cm2, poise, degC, cm3/s.
//
// With the shear rate g(tau) that carries the stress tau (the inverse of
// tau = eta(|gamma_dot|, T) gamma_dot) and the wall stress tau_w:
//   capillary, radius R, length L:  Q = (pi R^3 / tau_w^3) integral_0^tau_w tau^2 g(tau) dtau,  tau_w = R dP/(2L)
//   slit, width W, gap H, length L: Q = (2 W h^2 / tau_w^2) integral_0^tau_w tau g(tau) dtau,    h = H/2, tau_w = h
//   dP/L annulus, radii Ro > Ri >= 0:    the slit with W = pi (Ro + Ri), H = Ro - Ri
// (a die of any kind through its duct, melt/Die.h)
// A Newtonian law gives Q = pi R^4 dP/(8 mu L) and W H^3 dP/(12 mu L); a
// power law the closed forms of melt/PowerLawDies.h. A negative pressure
// drop gives the flow backwards. The integrals are taken in the shear rate
// (by parts: the law is inverted at the wall only), by tanh-sinh quadrature.
//
// Every function throws TMeltError for a dimension that is not finite and
// above 0, a value that is not finite, a law that throws or gives no finite
// viscosity, or a result beyond the number range.

#include "melt/PowerLawDies.h"
#include "melt/Viscosity.h"

namespace morvane::melt {

// g(tau): the shear rate (1/s) at which the law carries the shear stress tau
// (dyn/cm2) at T (degC), with the sign of tau; found by a bracketing
// root-find to a relative 2^-51 or better. eta gamma_dot must rise with
// gamma_dot.
double ShearRateAtStress(const TViscosityLaw& law, double stress, double temperature);

// Flow through a die (cm3/s) at a pressure drop dP (dyn/cm2), melt at T.
double CapillaryFlow(const TViscosityLaw& law, double radius, double length, double pressureDrop, double temperature);
double SlitFlow(const TViscosityLaw& law, double width, double gap, double length, double pressureDrop,
                double temperature);
double AnnulusFlow(const TViscosityLaw& law, double outerRadius, double innerRadius, double length, double pressureDrop,
                   double temperature);

// The same for a die through its duct (DuctOf: a die with none throws).
double DieFlow(const TDie& die, const TViscosityLaw& law, double pressureDrop, double temperature);

// The pressure drop (dyn/cm2) that drives `flow` (cm3/s) through the die:
// the inverse of DieFlow, found by bracketing (the flow rises with the
// pressure drop), to a relative 1e-13 or better.
double DiePressure(const TDie& die, const TViscosityLaw& law, double flow, double temperature);

}  // namespace morvane::melt
