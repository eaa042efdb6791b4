#pragma once
// The melt in the screw channel: Newtonian (the report's, one viscosity),
// power law, eta = m * gamma_dot^(n - 1), Carreau-Yasuda or Cross-WLF (their
// laws in melt/Viscosity.h). The first three shift with the temperature,
//
//   m(T) = m0 * exp(-b * (T - T0))          (the same for a Newtonian eta and
//                                            Carreau-Yasuda's a_T)
//
// applied only when a melt temperature is given; a Cross-WLF melt follows its
// own WLF law and needs a melt temperature above its D2. Consistency in P s^(n-1)
// (dyn s^n/cm2) on input; the flow formulas take it in kgf s^n/cm2, converted
// with the report's own factor 0.10197 / 100000 so that n = 1 meets the
// report's Newtonian figures.
//
//   TMelt melt;                              // Newtonian, no shift
//   melt.Model = TMeltModel::PowerLaw;
//   melt.Consistency = 20000; melt.FlowIndex = 0.4;
//   melt.Temperature = 220; melt.ReferenceTemperature = 200; melt.TemperatureSensitivity = 0.01;
//   ShiftedConsistency(melt, 0) == 20000 * exp(-0.2)

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "melt/Units.h"
#include "model/Fault.h"

namespace morvane::melt {

// Bad melt data (a flow index out of range, a negative consistency, ...) or a
// melt analysis without an answer: a fault of kind Melt (model/Fault.h). A
// refusal of the data carries its rule, the figure named (Field), its
// quantity and its numbers in the report's units, so that each front end
// writes it in the user's units (study/FaultText.h):
//   Above        "<Field> must be above <Bound> (got <Value>)"
//   AtLeast      "<Field> must be <Bound> or more (got <Value>)"
//   DefinedAbove "The Cross-WLF melt is not defined at <Value>: the melt temperature must be above D2 = <Bound>"
//   AboveAbsoluteZero "<Field> must be above absolute zero (got <Value>)", a temperature
// Bound carries the unit of Quantity (none: a pure number); a refusal
// without a value leaves out "(got ...)". what() is the text in the
// report's units.
class TMeltError : public TFaultFields<TMeltError> {
 public:
  explicit TMeltError(const std::string& message) : TFaultFields<TMeltError>(TKind::Melt, message) {}
  // A refusal of the data; `value` none leaves it out of the text.
  TMeltError(TRule rule, std::string_view field, std::optional<TQuantity> quantity, std::optional<double> value,
             double bound);
};

// The refusal's text in a unit system, its numbers written in that system's
// units (ASCII labels); the message as it stands for a fault without a rule.
std::string MeltRefusalText(const TFault& fault, TUnitSystem system);

enum class TMeltModel { Newtonian, PowerLaw, CarreauYasuda, CrossWlf };
inline constexpr TMeltModel kMeltModels[] = {TMeltModel::Newtonian, TMeltModel::PowerLaw, TMeltModel::CarreauYasuda,
                                             TMeltModel::CrossWlf};

// "newtonian", "power-law", "carreau-yasuda", "cross-wlf".
std::string_view MeltModelName(TMeltModel model);
std::optional<TMeltModel> MeltModelByName(std::string_view name);

// The flow index a power-law melt may have: 0 < n <= 1.5.
inline constexpr double kMaxFlowIndex = 1.5;

// Whether n may be a melt's flow index: 0 < n <= 1.5 with 1/n a finite
// number. The flow formulas raise to the power 1/n; an n below 1/DBL_MAX
// (a subnormal 1e-320) has no reciprocal in the number range.
inline bool IsFlowIndex(double n) { return n > 0 && n <= kMaxFlowIndex && std::isfinite(1 / n); }

// The refusal of a flow index that is not one, named `what`:
//   FlowIndexRefusal("The flow index", 2)       "The flow index must lie in (0, 1.5] (got 2)"
//   FlowIndexRefusal("The flow index", 1e-320)  "The flow index is too small: 1/n leaves the number range
//                                                (got 9.9998886718268301e-321)"
std::string FlowIndexRefusal(std::string_view what, double n);
// Default specific heat capacity, J/(g K).
inline constexpr double kDefaultHeatCapacity = 2.0;

struct TMelt {
  TMeltModel Model = TMeltModel::Newtonian;
  double Consistency = 0;             // m0, P s^(n-1) (power law; a Newtonian melt takes the design's viscosity)
  double FlowIndex = 1;               // n (power law, Carreau-Yasuda, Cross-WLF)
  std::optional<double> Temperature;  // T, degC; no shift when not given
  double ReferenceTemperature = 0;    // T0, degC (not Cross-WLF)
  double TemperatureSensitivity = 0;  // b, 1/K (not Cross-WLF)
  // Carreau-Yasuda
  double ZeroShearViscosity = 0;      // eta0, P
  double RelaxationTime = 0;          // lambda, s
  double YasudaA = 0;                 // a
  double InfiniteShearViscosity = 0;  // etaInf, P
  // Cross-WLF
  double CrossStress = 0;       // tau*, dyn/cm2
  double WlfD1 = 0;             // D1, P
  std::optional<double> WlfD2;  // D2, degC; a material constant without a default
  double WlfA1 = 0;             // A1
  double WlfA2 = 0;             // A2, K
};

// Throws TMeltError naming the first bad value: a power-law melt needs a
// finite consistency > 0 and a flow index (IsFlowIndex); a Carreau-Yasuda
// melt eta0 > 0, lambda > 0, a > 0, a flow index and etaInf >= 0; a
// Cross-WLF melt a flow index, tau* > 0, D1 > 0, D2 given, A1 > 0, A2 > 0
// and, when a melt temperature is given, one above D2 (with A2 + T - D2 >
// 0); the temperatures (T, T0, D2) above absolute zero (AboveAbsoluteZero)
// and b finite.
void ValidateMelt(const TMelt& melt);

// The temperature the melt flows at, degC: T, or T0 when it has none. A
// Cross-WLF melt has no reference temperature: without T it throws TMeltError.
double MeltTemperatureOf(const TMelt& melt);

// exp(-b (T - T0)), or exactly 1 without a melt temperature.
double TemperatureShift(const TMelt& melt);

// The melt's consistency at its temperature, P s^(n-1). A Newtonian melt's is
// its viscosity: `newtonianViscosity` (poise) shifted. Throws TMeltError for a
// shift beyond the number range, TFloatFault for a shifted value beyond it.
double ShiftedConsistency(const TMelt& melt, double newtonianViscosity);

// The melt's flow index: 1 for a Newtonian melt (the power-law index of the
// shear-thinning tail for Carreau-Yasuda and Cross-WLF).
double FlowIndexOf(const TMelt& melt);

// Apparent viscosity m * gamma_dot^(n-1) in poise at a shear rate (1/s) for
// the shifted consistency `consistency`; exactly the consistency when n = 1.
double ApparentViscosity(double consistency, double flowIndex, double shearRate);

// P (dyn s/cm2 and its power-law kin) to kgf s^n/cm2 with the report's factor;
// the same factor takes a stress in dyn/cm2 to kgf/cm2.
double PoiseToKgf(double poise);
// A pressure in kgf/cm2 to dyn/cm2 with the report's factor, 1e5 / 0.10197.
double KgfToDyn(double kgf);

}  // namespace morvane::melt
