#pragma once
// Fitting a melt's viscosity law to measured viscosities (a capillary
// rheometer's shear rates, viscosities and temperatures).
//
// The fit minimises the sum of squared residuals in ln(viscosity),
//   r_i = ln eta_law(gamma_dot_i, T_i) - ln eta_i,
// so that every point weighs by its relative error, whatever its magnitude.
// The model values come from the laws of melt/Viscosity.h, so a fitted melt
// gives in the program exactly the viscosities the fit saw.
//
// Units: plain double in SI, temperatures in degC as in the rest of the melt
// layer: shear rate 1/s, viscosity Pa s, and the parameters as
// FitParameters(model) lists them (m in Pa s^n, b in 1/K, T0 in degC, eta0
// and etaInf in Pa s, lambda in s, tau* in Pa, D1 in Pa s, D2 and A2 in K).
//
//   std::vector<TFitPoint> points = ...;          // LDPE at 180, 200, 220 degC
//   TModelFit fit = FitModel(points, TFitModel::PowerLaw, {});
//   fit.Values[0].Value   // m at T0, Pa s^n
//   FittedViscosity(fit, 500, 200)                // Pa s
//
// Temperature dependence is fitted only from several temperatures: the
// Arrhenius-type shift b of the power law and of Carreau-Yasuda, and A1 (with
// D1) of Cross-WLF. With one temperature b is held at 0 with T0 that
// temperature, and Cross-WLF's A1 at the universal WLF constant 17.44
// (Williams, Landel and Ferry, J. Am. Chem. Soc. 77 (1955) 3701, whose C2 =
// 51.6 K is A2's default). Cross-WLF's D2 and A2 are always given: zero-shear
// viscosities at a few temperatures cannot fix all four WLF constants.
//
// Failures are TModelFitError with a kind and the figures that explain it;
// the front end writes the text.

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "model/Fault.h"
#include "model/StopToken.h"

namespace morvane::melt {

enum class TFitModel { PowerLaw, CarreauYasuda, CrossWlf };
inline constexpr TFitModel kFitModels[] = {TFitModel::PowerLaw, TFitModel::CarreauYasuda, TFitModel::CrossWlf};

// "power-law", "carreau-yasuda", "cross-wlf" (the melt models' names).
std::string_view FitModelName(TFitModel model);
std::optional<TFitModel> FitModelByName(std::string_view name);

// One measured point: shear rate 1/s, viscosity Pa s, temperature degC.
struct TFitPoint {
  double ShearRate = 0;
  double Viscosity = 0;
  double Temperature = 0;
};

// A parameter of a model as the fit reports it: its name (the JSON key) and
// its SI unit ("" for a pure number).
struct TFitParameterInfo {
  std::string_view Name;
  std::string_view Unit;
};

// The parameters of `model`, in the order of TModelFit::Values:
//   power law       m, n, b, T0
//   Carreau-Yasuda  eta0, lambda, a, n, eta_inf, b, T0
//   Cross-WLF       n, tau_star, D1, D2, A1, A2
std::span<const TFitParameterInfo> FitParameters(TFitModel model);

// The universal WLF constants (Williams, Landel and Ferry 1955): A1 where one
// temperature cannot fix it, A2's default.
inline constexpr double kUniversalWlfA1 = 17.44;
inline constexpr double kUniversalWlfA2 = 51.6;  // K

struct TFitOptions {
  // T0 of the power law and Carreau-Yasuda, degC. Without it, the middle one
  // of the temperatures measured (the lower of the two middle ones for an
  // even count): m (or eta0) and b are least correlated there.
  std::optional<double> ReferenceTemperature;
  // Cross-WLF: D2 (K, required), A2 (K) and A1 held at a given value (fitted
  // from several temperatures without it).
  std::optional<double> WlfD2;
  double WlfA2 = kUniversalWlfA2;
  std::optional<double> WlfA1;
  // Polled at every start and every Levenberg-Marquardt iteration: a stop
  // throws TStopped.
  TStopToken Stop;
};

enum class TFitRole {
  Fitted,   // found by the fit, with a standard error
  Given,    // held at a value given in the options (D2, A2, A1, T0)
  Held,     // held because the data cannot fix it (b at one temperature, etaInf)
  AtBound,  // the fit ran into the parameter's bound (n = 1) and held it there
};

struct TFitValue {
  double Value = 0;
  std::optional<double> StandardError;  // fitted parameters only
  TFitRole Role = TFitRole::Fitted;
};

struct TModelFit {
  TFitModel Model = TFitModel::PowerLaw;
  std::vector<TFitValue> Values;  // FitParameters(Model) order
  std::size_t Points = 0;
  std::size_t FittedCount = 0;       // parameters found by the fit
  std::vector<double> Temperatures;  // the distinct temperatures measured, ascending, degC
  std::vector<double> Fitted;        // the law's viscosity at each point, Pa s
  std::vector<double> Residuals;     // ln(fitted) - ln(measured) at each point
  std::size_t Worst = 0;             // the point with the largest |residual|
  double R2 = 0;                     // 1 - SSR / SST, both in ln(viscosity)
  double RmsLog = 0;                 // sqrt(SSR / points), in ln(viscosity)
  int Starts = 0;                    // starting points tried
};

enum class TFitErrorKind {
  NoPoints,       // nothing to fit
  BadPoint,       // a point that is not finite or not above 0 (Index)
  TooFewPoints,   // fewer than the fitted parameters plus one (Needed, Got)
  MissingWlfD2,   // Cross-WLF without D2
  BadOption,      // an option out of its range (Option, Value)
  BelowWlfD2,     // a point at or below D2, where Cross-WLF is not defined (Temperature, Value = D2 in K)
  Undetermined,   // the data leave parameters free (Parameters), e.g. one shear rate only
  NoConvergence,  // no start led to a finite fit
};

// A fault of kind Fit (model/Fault.h); FitKind says which, the members
// below its data.
class TModelFitError : public TFault {
 public:
  TModelFitError(TFitErrorKind kind, const char* what) : TFault(TKind::Fit, what), FitKind(kind) {}
  TFitErrorKind FitKind;
  std::size_t Index = 0;                     // BadPoint
  std::size_t Needed = 0;                    // TooFewPoints
  std::size_t Got = 0;                       // TooFewPoints
  std::string_view Option;                   // BadOption: "reference temperature", "wlf-d2", "wlf-a2", "wlf-a1"
  std::vector<std::string_view> Parameters;  // Undetermined: the parameters the data leave free together
  double Temperature = 0;                    // BelowWlfD2, degC
  double Value = 0;                          // BadOption's value, BelowWlfD2's D2 (K)
};

// Fits `model` to `points`. Throws TModelFitError; TStopped once
// options.Stop asks for it.
TModelFit FitModel(const std::vector<TFitPoint>& points, TFitModel model, const TFitOptions& options);

// The fitted law's viscosity at a shear rate (1/s) and temperature (degC),
// Pa s; through the same law as the fit. Throws TMeltError where the law is
// not defined (Cross-WLF at or below D2).
double FittedViscosity(const TModelFit& fit, double shearRate, double temperature);

}  // namespace morvane::melt
