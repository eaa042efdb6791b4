#pragma once
// The flow curve of a law with time-temperature superposition, tabulated
// once for every temperature.
//
// Such a law's stress is one reduced curve shifted along the rate,
// tau(x, T) = S(a(T) x) (melt/Viscosity.h, Superposes), so the shear rate
// that carries a stress is g(tau, T) = R(tau) / a(T), R the inverse of S.
// The flat plate needs g at the two plates and the stress integrals of g:
//   integral_0^H g(tau0 + G y) dy   = (P1(tau1) - P1(tau0)) / (a G)
//   integral_0^H y g(tau0 + G y) dy = (P2(tau1) - P2(tau0) - tau0 (P1(tau1) - P1(tau0))) / (a G^2)
// with tau1 = tau0 + G H and
//   P1(s) = integral_0^s R(sigma) dsigma,  P2(s) = integral_0^s sigma R(sigma) dsigma.
// R, P1 and P2 are odd, even and odd in s. Where the curve is Newtonian to
// the last digit (S(u) = eta0 u below a stress s0), R = s / eta0; above it
// the table holds, over panels of equal width in ln s, Chebyshev series of
//   ln(R(s) / s),  P1(s) / (s R(s)),  P2(s) / (s^2 R(s)),
// three smooth functions that run between the Newtonian limits (1/2, 1/3)
// and the power law's. The table is built once, from a few thousand
// evaluations of S, and checked against S between its nodes: a curve it
// cannot hold to about 1e-13 (a shear-thickening law, one that is not
// Newtonian at rest) is not tabulated, and the callers take the general path.
//
//   auto master = TMasterCurve::Make(law);        // nullptr: no table for this law
//   if (master && master->Covers(tau)) master->At(tau).Rate / law.Shift(T);   // g(tau, T)

#include <memory>
#include <optional>
#include <vector>

#include "melt/Viscosity.h"
#include "model/StopToken.h"

namespace morvane::melt {

class TMasterCurve {
 public:
  // The table of the law's reduced curve, or nullptr when the law does not
  // superpose or its curve cannot be tabulated. Never throws for a law that
  // was made: a law that refuses an evaluation gives nullptr.
  static std::unique_ptr<const TMasterCurve> Make(const TViscosityLaw& law);
  // The same table, shared: a law whose reduced curve was tabulated lately
  // (the same ReducedCurveKey, as in a sweep's rows or a window's redraws)
  // gets that table instead of a new one. Safe from several threads.
  static std::shared_ptr<const TMasterCurve> Shared(const TViscosityLaw& law);

  // R(s) (the reduced rate, 1/s at a shift of 1), P1(s) and P2(s), s in dyn/cm2.
  struct TValues {
    double Rate = 0;
    double P1 = 0;
    double P2 = 0;
  };

  // Whether the table holds s: |s| up to its highest stress.
  bool Covers(double s) const { return std::abs(s) <= Highest_; }
  // Within Covers(s); P2 is left 0 without `withP2`.
  TValues At(double s, bool withP2 = true) const;
  // R(s) alone.
  double Rate(double s) const;

  // The curve's Newtonian end: eta0 (P) and the stress s0 below which it holds.
  double RestViscosity() const { return RestViscosity_; }
  double NewtonianStress() const { return Lowest_; }
  double HighestStress() const { return Highest_; }

 private:
  TMasterCurve() = default;
  bool Build(const TViscosityLaw& law, double panelWidth);
  // The three series of panel p at t in [-1, 1].
  double Series(std::size_t panel, std::size_t function, double t) const;
  std::size_t PanelOf(double logStress, double& t) const;

  double RestViscosity_ = 0;
  double Lowest_ = 0;   // s0
  double Highest_ = 0;  // the last panel's end
  double LogLowest_ = 0;
  double PanelWidth_ = 0;
  std::size_t Panels_ = 0;
  // Panel p, function f, coefficient k at ((p * 3) + f) * kOrder + k.
  std::vector<double> Coefficients_;
};

// The flat-plate flow of melt/Viscosity.h (PlateFlow) taken from the table
// where it holds the plates' stresses and the shift is a number; the general
// path where it does not, or without a table. Agrees with the general path
// to about 1e-12 of the drag and pressure flows. `stop` is polled at every
// point of the general path's integrals over the gap: a plate of a law far
// outside its usual range can take a second or more (TStopped).
TPlateFlow PlateFlow(const TViscosityLaw& law, const TMasterCurve* master, double V, double H, double G, double T,
                     std::optional<double> rootStressGuess, TStopToken stop = {});

}  // namespace morvane::melt
