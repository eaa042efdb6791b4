#pragma once
// Flow of a power-law melt between two flat plates: the channel of the
// flat-plate screw model, the screw root at rest and the barrel moving at V
// down the channel, a pressure gradient G along it (positive: the pressure
// rises in the direction of V and holds the flow back).
//
// The shear stress is linear across the gap, tau(y) = tau0 + G y, and the
// shear rate follows from tau = m |gamma_dot|^(n-1) gamma_dot. The stress at
// the root, tau0, is found by a bracketing root-find (TOMS 748) so that the
// velocity meets u(0) = 0 and u(H) = V; the velocity profile and the flow
// integrate in closed form for a linear stress, so there is no quadrature.
// The stress may change sign inside the gap (a pressure-held-back drag
// flow); the closed forms hold across the sign change.
//
// Any consistent units: with V in cm/s, H in cm, G in kgf/cm3 and m in
// kgf s^n/cm2 the flow per unit width is in cm2/s. Closed-form limits:
//   G = 0            q = V H / 2                         (every n)
//   n = 1            q = V H / 2 - H^3 G / (12 m)
//   V = 0            q = -(2n/(2n+1)) (H/2)^2 (H |G| / (2m))^(1/n) sign(G)

namespace morvane::melt {

struct TFlatPlateFlow {
  double Flow = 0;        // q, per unit width
  double RootStress = 0;  // tau0, the shear stress at the screw root
  int Iterations = 0;     // root-finder iterations (0: closed form)
};

// Throws TMeltError for H <= 0, m <= 0, an n that is no flow index
// (IsFlowIndex), a value that is not finite, or a flow beyond the number
// range.
TFlatPlateFlow SolveFlatPlateFlow(double plateSpeed, double gap, double pressureGradient, double consistency,
                                  double flowIndex);

// The same, starting from a guess of the root stress (in the units of
// RootStress): Newton's method on the exact slope, kept inside the bracket,
// and the bracketing solve where it does not converge. A guess near the root
// (the last solve's of a march, say) needs two or three steps where the
// bracketing solve needs ten; the root is the same to a few units in the
// last place.
TFlatPlateFlow SolveFlatPlateFlow(double plateSpeed, double gap, double pressureGradient, double consistency,
                                  double flowIndex, double rootStressGuess);

inline double FlatPlateFlow(double plateSpeed, double gap, double pressureGradient, double consistency,
                            double flowIndex) {
  return SolveFlatPlateFlow(plateSpeed, gap, pressureGradient, consistency, flowIndex).Flow;
}

// Pressure flow of a power-law melt through a slit of gap H per unit width,
// under a gradient G > 0 (flow in the direction of falling pressure):
// (2n/(2n+1)) (H/2)^2 (H G / (2m))^(1/n).
double SlitFlowPerWidth(double gap, double pressureGradient, double consistency, double flowIndex);

}  // namespace morvane::melt
