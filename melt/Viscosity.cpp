/*
 * Evaluates four viscosity laws and refuses input or results outside the number range with
 * TMeltError. Constructors check the parameters once, so the evaluation methods rely on them and
 * recheck only rate, temperature and result. Viscosity takes the rate's magnitude, applies the
 * temperature dependence, then passes the value through CheckedViscosity. Carreau-Yasuda and
 * Cross-WLF also split the same formula into Shift and ReducedStress, which must stay consistent
 * with Viscosity.
 */
#include "melt/Viscosity.h"

#include <cmath>
#include <string>

#include "melt/Melt.h"
#include "melt/MeltModels.h"
#include "melt/MessageNumber.h"

namespace morvane::melt {
namespace {

// Zero and negative values pass: b = 0 is valid and turns the temperature shift off, since exp(0)
// = 1.
void RequireFinite(double value, const char* law, const char* parameter) {
  if (!std::isfinite(value)) {
    throw TMeltError(std::string("The ") + law + " law's " + parameter + " must be a finite number (got " +
                     MessageNumber(value) + ")");
  }
}

void RequirePositive(double value, const char* law, const char* parameter, const char* unit) {
  // The finiteness test must stay beside the comparison, because NaN <= 0 is false and a NaN would
  // otherwise pass.
  if (!std::isfinite(value) || value <= 0) {
    throw TMeltError(std::string("The ") + law + " law's " + parameter + " must be above 0" + unit + " (got " +
                     MessageNumber(value) + ")");
  }
}

void RequireFlowIndex(double n, const char* law) {
  if (!IsFlowIndex(n)) throw TMeltError(FlowIndexRefusal(std::string("The ") + law + " law's flow index n", n));
}

// The magnitude of a shear rate; a rate that is not a number is an error.
double RateMagnitude(double shearRate) {
  // Only NaN is refused here; an infinite rate goes on, and CheckedViscosity judges what the law
  // makes of it.
  if (std::isnan(shearRate)) throw TMeltError("The shear rate must be a number");
  return std::abs(shearRate);
}

// exp(-b (T - T0)), finite and above 0, or TMeltError.
double ArrheniusShift(double b, double T0, double temperature) {
  if (!std::isfinite(temperature)) {
    throw TMeltError("The melt temperature must be a finite number (got " + MessageNumber(temperature) + ")");
  }
  // With b = 0.01 and T - T0 = 30 the shift is exp(-0.3), about 0.741: a positive b thins the melt
  // as it heats.
  const double shift = std::exp(-b * (temperature - T0));
  // An exponent that is too negative underflows to exactly 0, which would turn the viscosity into
  // 0 without notice, so it is refused like an overflow.
  if (!std::isfinite(shift) || shift <= 0) {
    throw TMeltError("The temperature shift exp(-b (T - T0)) is beyond the number range (b = " + MessageNumber(b) +
                     " 1/K, T - T0 = " + MessageNumber(temperature - T0) + " K)");
  }
  return shift;
}

// A viscosity, finite and 0 or above; +infinity only where `infiniteAtRest`
// allows it (a shear-thinning power law at a shear rate of 0).
double CheckedViscosity(double eta, const char* law, double shearRate, double temperature,
                        bool infiniteAtRest = false) {
  // Zero is accepted on purpose: a power law with n > 1 has no viscosity at rest. NaN needs its
  // own test because it fails every comparison.
  if (std::isnan(eta) || eta < 0 || (std::isinf(eta) && !(infiniteAtRest && shearRate == 0))) {
    throw TMeltError(std::string("The ") + law + " law's viscosity is beyond the number range at " +
                     MessageNumber(shearRate) + " 1/s and " + MessageNumber(temperature) + " degC");
  }
  return eta;
}

// log(1 + x^a) for x >= 0, a > 0, also where x^a is beyond the number range.
double LogOnePlusPower(double x, double a) {
  const double power = std::pow(x, a);
  if (std::isfinite(power)) return std::log1p(power);
  // Uses log(1 + e^t) = t + log(1 + e^-t) with t = a log(x). For x = 1e200 and a = 2, x^a
  // overflows, but t is about 921.03 and the second term vanishes, leaving 921.03.
  const double t = a * std::log(x);
  return t + std::log1p(std::exp(-t));
}

constexpr const char* kNewtonian = "Newtonian";
constexpr const char* kPowerLaw = "power";
constexpr const char* kCarreauYasuda = "Carreau-Yasuda";
constexpr const char* kCrossWlf = "Cross-WLF";

}  // namespace

// The members are set before the checks run, but a throw from the constructor body means no object
// with bad parameters ever exists.
TNewtonianLaw::TNewtonianLaw(double mu0, double b, double T0) : Mu0_(mu0), B_(b), T0_(T0) {
  RequirePositive(mu0, kNewtonian, "viscosity mu0", " P");
  RequireFinite(b, kNewtonian, "temperature sensitivity b");
  RequireFinite(T0, kNewtonian, "reference temperature T0");
}

// The rate does not enter the result; RateMagnitude is called only so that a NaN rate is refused
// here as in the other laws.
double TNewtonianLaw::Viscosity(double shearRate, double temperature) const {
  (void)RateMagnitude(shearRate);
  return CheckedViscosity(Mu0_ * ArrheniusShift(B_, T0_, temperature), kNewtonian, shearRate, temperature);
}

TPowerLawLaw::TPowerLawLaw(double m0, double n, double b, double T0) : M0_(m0), N_(n), B_(b), T0_(T0) {
  RequirePositive(m0, kPowerLaw, "consistency m0", " P s^(n-1)");
  RequireFlowIndex(n, kPowerLaw);
  RequireFinite(b, kPowerLaw, "temperature sensitivity b");
  RequireFinite(T0, kPowerLaw, "reference temperature T0");
}

double TPowerLawLaw::Viscosity(double shearRate, double temperature) const {
  const double rate = RateMagnitude(shearRate);
  // Checked without the at-rest exception, so an overflowing consistency is refused even at a rate
  // of 0, where infinity is allowed for the final value.
  const double m = CheckedViscosity(M0_ * ArrheniusShift(B_, T0_, temperature), kPowerLaw, rate, temperature);
  if (N_ == 1) return m;
  // For m = 10000, n = 0.5 and a rate of 100, 100^-0.5 = 0.1 gives 1000 P. At rest the negative
  // exponent makes pow return infinity, which the last argument lets through for n < 1 only.
  return CheckedViscosity(m * std::pow(rate, N_ - 1), kPowerLaw, rate, temperature, N_ < 1);
}

TCarreauYasudaLaw::TCarreauYasudaLaw(double eta0, double lambda, double a, double n, double etaInf, double b, double T0)
    : Eta0_(eta0), Lambda_(lambda), A_(a), N_(n), EtaInf_(etaInf), B_(b), T0_(T0) {
  RequirePositive(eta0, kCarreauYasuda, "zero-shear viscosity eta0", " P");
  RequirePositive(lambda, kCarreauYasuda, "time constant lambda", " s");
  RequirePositive(a, kCarreauYasuda, "transition exponent a", "");
  RequireFlowIndex(n, kCarreauYasuda);
  // Tested separately from RequirePositive because 0 is a valid value here and means no lower
  // plateau.
  if (!std::isfinite(etaInf) || etaInf < 0) {
    throw TMeltError("The Carreau-Yasuda law's infinite-shear viscosity etaInf must be 0 P or above (got " +
                     MessageNumber(etaInf) + ")");
  }
  RequireFinite(b, kCarreauYasuda, "temperature sensitivity b");
  RequireFinite(T0, kCarreauYasuda, "reference temperature T0");
}

double TCarreauYasudaLaw::Viscosity(double shearRate, double temperature) const {
  const double rate = RateMagnitude(shearRate);
  const double aT = ArrheniusShift(B_, T0_, temperature);
  // The shift scales the rate here and eta0 below; both are needed for curves at different
  // temperatures to superpose. With eta0 = 20000, lambda = 0.1, a = 2, n = 0.4, aT = 1 and a rate
  // of 1000, x = 100, the factor is exp(-0.3 * 9.2104), about 0.0631, and the viscosity about 1262
  // P.
  const double x = Lambda_ * aT * rate;
  // [1 + x^a]^((n-1)/a) through its logarithm, so that x^a may pass the number range.
  const double factor = N_ == 1 ? 1.0 : std::exp((N_ - 1) / A_ * LogOnePlusPower(x, A_));
  // A factor of 1 gives the plateau eta0 aT and a factor of 0 gives etaInf. As etaInf is not
  // multiplied by aT, a nonzero one breaks superposition unless b = 0.
  return CheckedViscosity(EtaInf_ + (Eta0_ * aT - EtaInf_) * factor, kCarreauYasuda, rate, temperature);
}

double TCarreauYasudaLaw::Shift(double temperature) const { return ArrheniusShift(B_, T0_, temperature); }

// This is Viscosity's formula at aT = 1 times the rate, so a change to one must be made in the
// other. The result is returned without a range check.
double TCarreauYasudaLaw::ReducedStress(double reducedRate) const {
  const double factor = N_ == 1 ? 1.0 : std::exp((N_ - 1) / A_ * LogOnePlusPower(Lambda_ * reducedRate, A_));
  if (EtaInf_ == 0) return Eta0_ * reducedRate * factor;
  return (EtaInf_ + (Eta0_ - EtaInf_) * factor) * reducedRate;
}

TCrossWlfLaw::TCrossWlfLaw(double n, double tauStar, double D1, double D2, double A1, double A2)
    : N_(n), TauStar_(tauStar), D1_(D1), D2_(D2), A1_(A1), A2_(A2) {
  RequireFlowIndex(n, kCrossWlf);
  RequirePositive(tauStar, kCrossWlf, "critical stress tauStar", " dyn/cm2");
  RequirePositive(D1, kCrossWlf, "viscosity D1", " P");
  RequireFinite(D2, kCrossWlf, "temperature D2");
  RequirePositive(A1, kCrossWlf, "constant A1", "");
  RequirePositive(A2, kCrossWlf, "constant A2", " K");
}

double TCrossWlfLaw::ZeroShearViscosity(double temperature) const {
  if (!std::isfinite(temperature)) {
    throw TMeltError("The melt temperature must be a finite number (got " + MessageNumber(temperature) + ")");
  }
  const double excess = temperature - D2_;
  const double denominator = A2_ + excess;
  // D2 itself is allowed: excess is then 0, the exponential is 1 and the result is D1.
  if (excess < 0 || !(denominator > 0)) {
    throw TMeltError("The Cross-WLF law is not defined at " + MessageNumber(temperature) +
                     " degC: the melt temperature must be at least D2 = " + MessageNumber(D2_) + " degC");
  }
  // At 230 degC with D2 = 100, A1 = 25.7 and A2 = 61.06, the exponent is -25.7 * 130 / 191.06,
  // about -17.49.
  const double eta0 = D1_ * std::exp(-A1_ * excess / denominator);
  if (!std::isfinite(eta0) || eta0 <= 0) {
    throw TMeltError("The Cross-WLF law's zero-shear viscosity is beyond the number range at " +
                     MessageNumber(temperature) + " degC");
  }
  return eta0;
}

double TCrossWlfLaw::Viscosity(double shearRate, double temperature) const {
  const double rate = RateMagnitude(shearRate);
  const double eta0 = ZeroShearViscosity(temperature);
  // The exponent 1 - n is 0, so the power term is 1 at every rate and the viscosity is half of
  // eta0, even at rest. For n < 1 the term vanishes at rest and eta0 itself results.
  if (N_ == 1) return CheckedViscosity(eta0 / 2, kCrossWlf, rate, temperature);
  // (eta0 gamma_dot / tauStar)^(1 - n), through logarithms where the product passes the number range.
  const double x = eta0 / TauStar_ * rate;
  double power = std::pow(x, 1 - N_);
  // With eta0 / tauStar = 1e10, a rate of 1e300 and n = 0.25, x overflows, yet the power is
  // 10^(0.75 * 310) = 10^232.5 and still fits.
  if (std::isinf(x)) power = std::exp((1 - N_) * (std::log(eta0 / TauStar_) + std::log(rate)));
  return CheckedViscosity(eta0 / (1 + power), kCrossWlf, rate, temperature);
}

// The shift is 1 at D2, where eta0 equals D1, and falls as the melt gets hotter. Temperatures
// below D2 throw through ZeroShearViscosity.
double TCrossWlfLaw::Shift(double temperature) const { return ZeroShearViscosity(temperature) / D1_; }

// D1 stands in for eta0(T): the shift eta0(T) / D1 cancels it, so u equals eta0(T) times the real
// rate. The n = 1 case halves the stress just as Viscosity halves eta0.
double TCrossWlfLaw::ReducedStress(double reducedRate) const {
  const double u = D1_ * reducedRate;
  if (N_ == 1) return u / 2;
  double power = std::pow(u / TauStar_, 1 - N_);
  if (std::isinf(u)) power = std::exp((1 - N_) * (std::log(D1_ / TauStar_) + std::log(reducedRate)));
  return u / (1 + power);
}

// The entry for melt.Model alone selects the law; both arguments are handed on unchanged whichever
// model it is.
std::shared_ptr<const TViscosityLaw> MakeViscosityLaw(const TMelt& melt, double newtonianViscosity) {
  return MeltModelInfo(melt.Model).Law(melt, newtonianViscosity);
}

}  // namespace morvane::melt
