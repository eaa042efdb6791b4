#pragma once
// A melt's viscosity law eta(shear rate, temperature) and the flat-plate
// channel flow of any such law.
//
// Units are cgs throughout, with no kgf conversion: viscosity in poise
// (dyn s/cm2), consistency in P s^(n-1), shear rate 1/s, temperature degC,
// stress dyn/cm2, lengths cm, speeds cm/s, pressure gradient dyn/cm3, flow per
// unit width cm2/s. (melt/Melt.h takes a power-law consistency in P s^(n-1) on
// input too, but converts it to kgf s^n/cm2 with the report's 0.10197/100000
// before its closed forms; these laws never do.) Literature sets in SI are
// converted once on input, through the unit registry (melt/Units.h): 1 Pa s =
// 10 P, 1 Pa = 10 dyn/cm2, an absolute temperature in K to degC by its offset.
//
//   TCarreauYasudaLaw law{/*eta0*/ 20000, /*lambda*/ 0.1, /*a*/ 2, /*n*/ 0.4, /*etaInf*/ 0, /*b*/ 0.01, /*T0*/ 200};
//   law.Viscosity(0, 200)     == 20000                       (the plateau)
//   law.Viscosity(1000, 200)  ~= 20000 * (0.1 * 1000)^(0.4 - 1) (the power-law tail)
//   TPlateFlow f = PlateFlow(law, 10, 0.3, 0, 200);  // f.Flow == 10 * 0.3 / 2
//
// Every law takes the magnitude of the shear rate (eta(-x) = eta(x)), checks
// its parameters when it is made and throws TMeltError (melt/Melt.h) naming
// the first bad one.

#include <memory>
#include <vector>

#include "melt/Melt.h"

namespace morvane::melt {

// A melt's viscosity law: eta(shear rate, temperature), poise.
class TViscosityLaw {
 public:
  virtual ~TViscosityLaw() = default;
  virtual double Viscosity(double shearRate, double temperature) const = 0;  // poise, 1/s, degC

  // Time-temperature superposition, where the law has it: the flow curve at
  // every temperature is one reduced curve S, shifted along the rate,
  //   eta(x, T) x = ReducedStress(Shift(T) |x|)   (x >= 0),
  // so that a table of S serves every temperature (melt/MasterCurve.h).
  // Shift throws TMeltError where Viscosity would; ReducedStress takes u >= 0
  // and gives dyn/cm2.
  virtual bool Superposes() const { return false; }
  virtual double Shift(double /*temperature*/) const { return 1; }
  virtual double ReducedStress(double /*reducedRate*/) const { return 0; }
  // The numbers that fix S, the law's kind first: two laws with the same key
  // have the same reduced curve, whatever their shift. Empty for a law whose
  // curve is not keyed (its table is never shared).
  virtual std::vector<double> ReducedCurveKey() const { return {}; }
};

// The flat-plate channel flow at one point (per unit width): q in cm2/s and
// the shear stress at the moving (barrel) plate, dyn/cm2.
struct TPlateFlow {
  double Flow = 0;
  double BarrelStress = 0;
};

// Plate moving at V (cm/s) over a gap H (cm), pressure gradient G (dyn/cm3,
// positive: pressure rising in the direction of V), melt at T (degC).
//
// The shear stress runs linearly from the root (y = 0) to the barrel (y = H),
// tau(y) = tau0 + G y; the shear rate is g(tau), the inverse of
// tau = eta(|gamma_dot|, T) gamma_dot (eta gamma_dot must rise with
// gamma_dot). tau0 is found so that the velocity meets u(H) = V, then
// q = H V - integral of y g(tau(y)) over the gap and BarrelStress = tau0 + G H.
// The integrals are taken in the shear rate (by parts, so that the law is
// inverted at the plates only), or in the depth where the stress changes by
// less than an eighth across the gap; tau0 by Newton's method on the exact
// slope inside a bracket. A few hundred law evaluations a call; accurate
// to about 1e-12 of the drag and pressure flows.
//   G = 0:          uniform shear V/H, q = V H / 2, BarrelStress = eta(V/H) V/H
//   Newtonian mu:   q = V H / 2 - H^3 G / (12 mu)
// Throws TMeltError for H <= 0, a value that is not finite, a law that throws
// or gives no finite positive viscosity, or a result beyond the number range.
TPlateFlow PlateFlow(const TViscosityLaw& law, double V, double H, double G, double T);
// The same, starting from a root stress tau0 (dyn/cm2) near the answer (a
// march's last plate): the same answer to the solver's tolerance, in fewer
// steps.
TPlateFlow PlateFlow(const TViscosityLaw& law, double V, double H, double G, double T, double rootStressGuess);

// The same for a Newtonian melt of viscosity mu (P), in closed form:
// q = V H / 2 - H^3 G / (12 mu), BarrelStress = mu V / H + G H / 2.
TPlateFlow NewtonianPlateFlow(double mu, double V, double H, double G);

// eta = mu0 exp(-b (T - T0)).
class TNewtonianLaw final : public TViscosityLaw {
 public:
  // mu0 > 0 (P); b (1/K) and T0 (degC) finite.
  TNewtonianLaw(double mu0, double b = 0, double T0 = 0);
  double Viscosity(double shearRate, double temperature) const override;

  double Mu0() const { return Mu0_; }
  double B() const { return B_; }
  double T0() const { return T0_; }

 private:
  double Mu0_, B_, T0_;
};

// eta = m0 exp(-b (T - T0)) |gamma_dot|^(n - 1), m0 in P s^(n-1). At a shear
// rate of 0 the viscosity is +infinity for n < 1 and 0 for n > 1 (the
// stress m |gamma_dot|^n itself goes to 0).
class TPowerLawLaw final : public TViscosityLaw {
 public:
  // m0 > 0, 0 < n <= 1.5, b and T0 finite.
  TPowerLawLaw(double m0, double n, double b = 0, double T0 = 0);
  double Viscosity(double shearRate, double temperature) const override;

  double M0() const { return M0_; }
  double N() const { return N_; }
  double B() const { return B_; }
  double T0() const { return T0_; }

 private:
  double M0_, N_, B_, T0_;
};

// eta = etaInf + (eta0 aT - etaInf) [1 + (lambda aT |gamma_dot|)^a]^((n - 1)/a),
// aT = exp(-b (T - T0)) (time-temperature superposition). With etaInf = 0
// and lambda aT gamma_dot >> 1 it is the power law m = eta0 aT^n lambda^(n-1).
class TCarreauYasudaLaw final : public TViscosityLaw {
 public:
  // eta0 > 0 (P), lambda > 0 (s), a > 0, 0 < n <= 1.5, etaInf >= 0 (P), b and T0 finite.
  TCarreauYasudaLaw(double eta0, double lambda, double a, double n, double etaInf = 0, double b = 0, double T0 = 0);
  double Viscosity(double shearRate, double temperature) const override;
  // S(u) = etaInf u + (eta0 - etaInf) u [1 + (lambda u)^a]^((n-1)/a), shift aT:
  // one curve where etaInf, which does not shift, is 0 or aT is 1 (b = 0).
  bool Superposes() const override { return EtaInf_ == 0 || B_ == 0; }
  double Shift(double temperature) const override;
  double ReducedStress(double reducedRate) const override;
  std::vector<double> ReducedCurveKey() const override {
    if (EtaInf_ == 0) return {1, Eta0_, Lambda_, A_, N_};
    return {3, Eta0_, Lambda_, A_, N_, EtaInf_};
  }

  double Eta0() const { return Eta0_; }
  double Lambda() const { return Lambda_; }
  double A() const { return A_; }
  double N() const { return N_; }
  double EtaInf() const { return EtaInf_; }
  double B() const { return B_; }
  double T0() const { return T0_; }

 private:
  double Eta0_, Lambda_, A_, N_, EtaInf_, B_, T0_;
};

// Cross-WLF (no pressure dependence, D3 = 0):
//   eta0(T) = D1 exp(-A1 (T - D2) / (A2 + T - D2))
//   eta     = eta0(T) / (1 + (eta0(T) |gamma_dot| / tauStar)^(1 - n))
// Not defined below D2 (nor where A2 + T - D2 <= 0): Viscosity and
// ZeroShearViscosity throw TMeltError naming the temperature.
//   PS (Styron 678E): n = 0.252, tauStar = 308000 dyn/cm2, D1 = 4.76e11 P,
//   D2 = 100 degC, A1 = 25.7, A2 = 61.06 K: eta0(230 degC) = 12110 P.
class TCrossWlfLaw final : public TViscosityLaw {
 public:
  // 0 < n <= 1.5, tauStar > 0 (dyn/cm2), D1 > 0 (P), D2 finite (degC), A1 > 0, A2 > 0 (K).
  TCrossWlfLaw(double n, double tauStar, double D1, double D2, double A1, double A2);
  double Viscosity(double shearRate, double temperature) const override;
  double ZeroShearViscosity(double temperature) const;
  // S(u) = D1 u / (1 + (D1 u / tauStar)^(1 - n)), shift eta0(T) / D1.
  bool Superposes() const override { return true; }
  double Shift(double temperature) const override;
  double ReducedStress(double reducedRate) const override;
  // S depends on n, tauStar and D1 only: the WLF constants are the shift's.
  std::vector<double> ReducedCurveKey() const override { return {2, N_, TauStar_, D1_}; }

  double N() const { return N_; }
  double TauStar() const { return TauStar_; }
  double D1() const { return D1_; }
  double D2() const { return D2_; }
  double A1() const { return A1_; }
  double A2() const { return A2_; }

 private:
  double N_, TauStar_, D1_, D2_, A1_, A2_;
};

// The law of a melt as melt/Melt.h describes it: a Newtonian melt takes
// `newtonianViscosity` (poise, the design's), the power law its consistency
// and flow index, both and Carreau-Yasuda shifting with T0 and b; Cross-WLF
// its own constants. The melt's temperature is not part of the law (it is
// where the law is evaluated: MeltTemperatureOf). Throws TMeltError naming
// the first bad parameter.
std::shared_ptr<const TViscosityLaw> MakeViscosityLaw(const TMelt& melt, double newtonianViscosity);

}  // namespace morvane::melt
