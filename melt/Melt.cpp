#include "melt/Melt.h"

#include <cmath>
#include <string>

#include "melt/MessageNumber.h"
#include "model/FloatFault.h"

namespace morvane::melt {
namespace {

std::string RefusalText(const TMeltRefusal& r, TUnitSystem system) {
  const auto number = [&](double legacy) {
    return MessageNumber(r.Quantity ? FromLegacy(*r.Quantity, system, legacy) : legacy);
  };
  const std::string unit = r.Quantity ? " " + std::string(UnitLabel(*r.Quantity, system)) : std::string();
  const std::string got = r.WithValue ? " (got " + number(r.Value) + ")" : std::string();
  switch (r.Rule) {
    case TMeltRefusal::TRule::Above:
      return r.What + " must be above " + number(r.Bound) + unit + got;
    case TMeltRefusal::TRule::AtLeast:
      return r.What + " must be " + number(r.Bound) + unit + " or more" + got;
    case TMeltRefusal::TRule::AboveAbsoluteZero:
      return r.What + " must be above absolute zero (got " + number(r.Value) + unit + ")";
    case TMeltRefusal::TRule::DefinedAbove:
      return "The Cross-WLF melt is not defined at " + number(r.Value) + unit +
             ": the melt temperature must be above D2 = " + number(r.Bound) + unit;
  }
  return r.What;
}

void RequireFinite(double value, std::string_view what) {
  if (!std::isfinite(value)) throw TMeltError(std::string(what) + " must be a finite number");
}

void RequireAbove(double value, double limit, std::string_view what, std::optional<TQuantity> quantity) {
  if (!std::isfinite(value) || value <= limit) {
    throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::Above,
                                  .What = std::string(what),
                                  .Quantity = quantity,
                                  .Value = value,
                                  .Bound = limit});
  }
}

// A temperature (degC): finite, then above absolute zero.
void RequireTemperature(double value, std::string_view what) {
  RequireFinite(value, what);
  if (!AboveAbsoluteZero(value)) {
    throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::AboveAbsoluteZero,
                                  .What = std::string(what),
                                  .Quantity = TQuantity::Temperature,
                                  .Value = value,
                                  .Bound = kAbsoluteZero});
  }
}

void RequireFlowIndex(double n) {
  RequireFinite(n, "The melt's flow index");
  if (!IsFlowIndex(n)) throw TMeltError(FlowIndexRefusal("The melt's flow index", n));
}

void ValidateCrossWlf(const TMelt& melt) {
  RequireFlowIndex(melt.FlowIndex);
  RequireAbove(melt.CrossStress, 0, "The melt's Cross stress tau*", TQuantity::Stress);
  RequireAbove(melt.WlfD1, 0, "The melt's WLF D1", TQuantity::Viscosity);
  if (!melt.WlfD2) throw TMeltError("A Cross-WLF melt needs its WLF D2 (degC)");
  RequireTemperature(*melt.WlfD2, "The melt's WLF D2");
  RequireAbove(melt.WlfA1, 0, "The melt's WLF A1", std::nullopt);
  RequireAbove(melt.WlfA2, 0, "The melt's WLF A2", TQuantity::TemperatureDifference);
  if (melt.Temperature && std::isfinite(*melt.Temperature)) {
    const double excess = *melt.Temperature - *melt.WlfD2;
    if (!(excess > 0) || !(melt.WlfA2 + excess > 0)) {
      throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::DefinedAbove,
                                    .What = "The melt temperature",
                                    .Quantity = TQuantity::Temperature,
                                    .Value = *melt.Temperature,
                                    .Bound = *melt.WlfD2});
    }
  }
}

}  // namespace

std::string FlowIndexRefusal(std::string_view what, double n) {
  std::string text(what);
  text +=
      n > 0 && n <= kMaxFlowIndex ? " is too small: 1/n leaves the number range (got " : " must lie in (0, 1.5] (got ";
  text += MessageNumber(n);
  return text + ")";
}

TMeltError::TMeltError(const TMeltRefusal& refusal)
    : std::runtime_error(RefusalText(refusal, TUnitSystem::Legacy)), Refusal_(refusal) {}

std::string MeltErrorText(const TMeltError& error, TUnitSystem system) {
  return error.Refusal() ? RefusalText(*error.Refusal(), system) : std::string(error.what());
}

std::string_view MeltModelName(TMeltModel model) {
  switch (model) {
    case TMeltModel::Newtonian:
      return "newtonian";
    case TMeltModel::PowerLaw:
      return "power-law";
    case TMeltModel::CarreauYasuda:
      return "carreau-yasuda";
    case TMeltModel::CrossWlf:
      return "cross-wlf";
  }
  return "newtonian";
}

std::optional<TMeltModel> MeltModelByName(std::string_view name) {
  for (const TMeltModel model : kMeltModels)
    if (name == MeltModelName(model)) return model;
  return std::nullopt;
}

void ValidateMelt(const TMelt& melt) {
  if (melt.Model == TMeltModel::PowerLaw) {
    RequireFinite(melt.Consistency, "The melt's consistency");
    RequireAbove(melt.Consistency, 0, "The melt's consistency", TQuantity::Consistency);
    RequireFlowIndex(melt.FlowIndex);
  } else if (melt.Model == TMeltModel::CarreauYasuda) {
    RequireAbove(melt.ZeroShearViscosity, 0, "The melt's zero-shear viscosity", TQuantity::Viscosity);
    RequireAbove(melt.RelaxationTime, 0, "The melt's relaxation time", TQuantity::Time);
    RequireAbove(melt.YasudaA, 0, "The melt's Yasuda exponent a", std::nullopt);
    RequireFlowIndex(melt.FlowIndex);
    RequireFinite(melt.InfiniteShearViscosity, "The melt's infinite-shear viscosity");
    if (melt.InfiniteShearViscosity < 0) {
      throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::AtLeast,
                                    .What = "The melt's infinite-shear viscosity",
                                    .Quantity = TQuantity::Viscosity,
                                    .Value = melt.InfiniteShearViscosity,
                                    .Bound = 0});
    }
  }
  if (melt.Temperature) RequireTemperature(*melt.Temperature, "The melt temperature");
  if (melt.Model == TMeltModel::CrossWlf) ValidateCrossWlf(melt);
  RequireTemperature(melt.ReferenceTemperature, "The reference temperature");
  RequireFinite(melt.TemperatureSensitivity, "The temperature sensitivity");
}

double MeltTemperatureOf(const TMelt& melt) {
  if (melt.Temperature) return *melt.Temperature;
  if (melt.Model == TMeltModel::CrossWlf) {
    throw TMeltError("A Cross-WLF melt has no reference temperature: give its melt temperature");
  }
  return melt.ReferenceTemperature;
}

double TemperatureShift(const TMelt& melt) {
  if (!melt.Temperature) return 1.0;
  const double shift = std::exp(-melt.TemperatureSensitivity * (*melt.Temperature - melt.ReferenceTemperature));
  if (!std::isfinite(shift) || shift <= 0) {
    throw TMeltError("The temperature shift exp(-b (T - T0)) is beyond the number range (b = " +
                     MessageNumber(melt.TemperatureSensitivity) +
                     " 1/K, T - T0 = " + MessageNumber(*melt.Temperature - melt.ReferenceTemperature) + " K)");
  }
  return shift;
}

double ShiftedConsistency(const TMelt& melt, double newtonianViscosity) {
  const bool powerLaw = melt.Model == TMeltModel::PowerLaw;
  const double base = powerLaw ? melt.Consistency : newtonianViscosity;
  // Without a temperature the value stays bit for bit what was entered.
  if (!melt.Temperature) return base;
  const double shift = TemperatureShift(melt);
  // The shift is in range; the product may not be (a viscosity of 2000 P
  // shifted by exp(705)).
  const TFaultScope scope("the melt's temperature shift");
  return scope.Store(base * shift, powerLaw ? "Consistency" : "Viscosity");
}

double FlowIndexOf(const TMelt& melt) { return melt.Model == TMeltModel::Newtonian ? 1.0 : melt.FlowIndex; }

double ApparentViscosity(double consistency, double flowIndex, double shearRate) {
  if (flowIndex == 1) return consistency;
  return consistency * std::pow(shearRate, flowIndex - 1);
}

double PoiseToKgf(double poise) { return static_cast<double>((0.10197L * poise) / 100000); }

double KgfToDyn(double kgf) { return kgf * static_cast<double>(100000.0L / 0.10197L); }

}  // namespace morvane::melt
