/*
 * Checks a melt's data and builds the viscosity law that its model calls for. Builders share one
 * signature and so do the checks, which lets ValidateMelt reach the right check through the
 * model's table row without a switch. The checks throw at the first bad value, so their order
 * decides which figure is reported. The builders pass the melt's figures straight to the law's
 * constructor and test nothing themselves except that D2 is present.
 */
#include "melt/MeltModels.h"

#include <cmath>
#include <string>

namespace morvane::melt {
namespace {

void RequireFinite(double value, std::string_view what) {
  if (!std::isfinite(value)) throw TMeltError(std::string(what) + " must be a finite number");
}

// The limit itself is refused: 0 is not above 0. NaN and infinity are refused under the same rule,
// so a caller that wants them reported as not finite calls RequireFinite first.
void RequireAbove(double value, double limit, std::string_view what, std::optional<TQuantity> quantity) {
  if (!std::isfinite(value) || value <= limit) {
    throw TMeltError(TFault::TRule::Above, what, quantity, value, limit);
  }
}

// A temperature (degC): finite, then above absolute zero.
void RequireTemperature(double value, std::string_view what) {
  RequireFinite(value, what);
  if (!AboveAbsoluteZero(value)) {
    throw TMeltError(TFault::TRule::AboveAbsoluteZero, what, TQuantity::Temperature, value, kAbsoluteZero);
  }
}

void RequireFlowIndex(double n) {
  // Tested first so that NaN and infinity are reported as not finite, not as outside the flow
  // index range.
  RequireFinite(n, "The melt's flow index");
  if (!IsFlowIndex(n)) throw TMeltError(FlowIndexRefusal("The melt's flow index", n));
}

}  // namespace

std::shared_ptr<const TViscosityLaw> NewtonianLawOf(const TMelt& melt, double newtonianViscosity) {
  return std::make_shared<TNewtonianLaw>(newtonianViscosity, melt.TemperatureSensitivity, melt.ReferenceTemperature);
}

// The viscosity argument goes unused here and in the two builders below; it keeps their signature
// equal to the Newtonian one's.
std::shared_ptr<const TViscosityLaw> PowerLawOf(const TMelt& melt, double /*newtonianViscosity*/) {
  return std::make_shared<TPowerLawLaw>(melt.Consistency, melt.FlowIndex, melt.TemperatureSensitivity,
                                        melt.ReferenceTemperature);
}

std::shared_ptr<const TViscosityLaw> CarreauYasudaLawOf(const TMelt& melt, double /*newtonianViscosity*/) {
  return std::make_shared<TCarreauYasudaLaw>(melt.ZeroShearViscosity, melt.RelaxationTime, melt.YasudaA, melt.FlowIndex,
                                             melt.InfiniteShearViscosity, melt.TemperatureSensitivity,
                                             melt.ReferenceTemperature);
}

std::shared_ptr<const TViscosityLaw> CrossWlfLawOf(const TMelt& melt, double /*newtonianViscosity*/) {
  // D2 is optional and dereferenced just below, and a law may be asked for without the melt having
  // been validated.
  if (!melt.WlfD2) throw TMeltError("A Cross-WLF melt needs its WLF D2 (degC)");
  return std::make_shared<TCrossWlfLaw>(melt.FlowIndex, melt.CrossStress, melt.WlfD1, *melt.WlfD2, melt.WlfA1,
                                        melt.WlfA2);
}

// The design's viscosity is the design's to check.
void CheckNewtonian(const TMelt& /*melt*/) {}

void CheckPowerLaw(const TMelt& melt) {
  // Without this an infinite consistency would be refused as not above 0, which misleads.
  RequireFinite(melt.Consistency, "The melt's consistency");
  RequireAbove(melt.Consistency, 0, "The melt's consistency", TQuantity::Consistency);
  RequireFlowIndex(melt.FlowIndex);
}

void CheckCarreauYasuda(const TMelt& melt) {
  RequireAbove(melt.ZeroShearViscosity, 0, "The melt's zero-shear viscosity", TQuantity::Viscosity);
  RequireAbove(melt.RelaxationTime, 0, "The melt's relaxation time", TQuantity::Time);
  RequireAbove(melt.YasudaA, 0, "The melt's Yasuda exponent a", std::nullopt);
  RequireFlowIndex(melt.FlowIndex);
  // Needed before the sign test, which NaN and positive infinity would both pass. Zero is allowed
  // here, unlike the zero-shear viscosity.
  RequireFinite(melt.InfiniteShearViscosity, "The melt's infinite-shear viscosity");
  if (melt.InfiniteShearViscosity < 0) {
    throw TMeltError(TFault::TRule::AtLeast, "The melt's infinite-shear viscosity", TQuantity::Viscosity,
                     melt.InfiniteShearViscosity, 0);
  }
}

// After the melt temperature's own check: the law is defined above D2 only.
void CheckCrossWlf(const TMelt& melt) {
  RequireFlowIndex(melt.FlowIndex);
  RequireAbove(melt.CrossStress, 0, "The melt's Cross stress tau*", TQuantity::Stress);
  RequireAbove(melt.WlfD1, 0, "The melt's WLF D1", TQuantity::Viscosity);
  if (!melt.WlfD2) throw TMeltError("A Cross-WLF melt needs its WLF D2 (degC)");
  RequireTemperature(*melt.WlfD2, "The melt's WLF D2");
  RequireAbove(melt.WlfA1, 0, "The melt's WLF A1", std::nullopt);
  RequireAbove(melt.WlfA2, 0, "The melt's WLF A2", TQuantity::TemperatureDifference);
  // Without a temperature only the material constants are checked. A temperature that is not
  // finite is passed over here because ValidateMelt refuses it before calling this check.
  if (melt.Temperature && std::isfinite(*melt.Temperature)) {
    const double excess = *melt.Temperature - *melt.WlfD2;
    // The law's lower end is open: with D2 = 100, a melt at 100 has an excess of 0 and is refused,
    // and one at 101 passes.
    if (!(excess > 0) || !(melt.WlfA2 + excess > 0)) {
      throw TMeltError(TFault::TRule::DefinedAbove, "The melt temperature", TQuantity::Temperature, *melt.Temperature,
                       *melt.WlfD2);
    }
  }
}

void ValidateMelt(const TMelt& melt) {
  const TMeltModelInfo& row = MeltModelInfo(melt.Model);
  // A law that needs the melt temperature checks its own parameters against
  // a temperature already checked; any other before it.
  if (!row.NeedsTemperature) row.Check(melt);
  if (melt.Temperature) RequireTemperature(*melt.Temperature, "The melt temperature");
  if (row.NeedsTemperature) row.Check(melt);
  // These two are checked for every model, even one whose law does not use them. The default of 0
  // passes both.
  RequireTemperature(melt.ReferenceTemperature, "The reference temperature");
  RequireFinite(melt.TemperatureSensitivity, "The temperature sensitivity");
}

std::vector<TMeltParameter> LawParameters(TMeltModel model) {
  const TMeltModelInfo& row = MeltModelInfo(model);
  // A copy, so that appending leaves the model's row untouched. The law's own parameters come
  // first, then the reference temperature and the sensitivity for a model that shifts by them.
  std::vector<TMeltParameter> parameters(row.Parameters.begin(), row.Parameters.end());
  if (row.Shifts) {
    parameters.push_back({TMeltVariable::ReferenceTemperature, false});
    parameters.push_back({TMeltVariable::TemperatureSensitivity, false});
  }
  return parameters;
}

TMeltModel MeltModelOfFit(TFitModel fit) {
  // The first row with this fit wins, so two models sharing a fit would always give the earlier
  // one.
  for (const TMeltModelInfo& row : kMeltModelRows)
    if (row.Fit == fit) return row.Model;
  // A fit that no row carries is an error and does not fall back to a default model.
  throw TMeltError("No melt model has the fit " + std::string(FitModelName(fit)));
}

}  // namespace morvane::melt
