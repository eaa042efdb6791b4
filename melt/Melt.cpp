#include "melt/Melt.h"

#include <cmath>
#include <string>

#include "melt/MessageNumber.h"
#include "model/FloatFault.h"

namespace morvane::melt {
namespace {

void RequireFinite(double value, std::string_view what) {
  if (!std::isfinite(value)) throw TMeltError(std::string(what) + " must be a finite number");
}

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
      throw TMeltError(TFault::TRule::DefinedAbove, "The melt temperature", TQuantity::Temperature, *melt.Temperature,
                       *melt.WlfD2);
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

std::string MeltRefusalText(const TFault& fault, TUnitSystem system) {
  const std::optional<TQuantity> quantity = fault.Quantity();
  const auto number = [&](double legacy) {
    return MessageNumber(quantity ? FromLegacy(*quantity, system, legacy) : legacy);
  };
  const std::string unit = quantity ? " " + std::string(UnitLabel(*quantity, system)) : std::string();
  const double value = fault.Value().value_or(0);
  const double bound = fault.Bound().value_or(0);
  const std::string got = fault.Value() ? " (got " + number(value) + ")" : std::string();
  switch (fault.Rule()) {
    case TFault::TRule::Above:
      return fault.Field() + " must be above " + number(bound) + unit + got;
    case TFault::TRule::AtLeast:
      return fault.Field() + " must be " + number(bound) + unit + " or more" + got;
    case TFault::TRule::AboveAbsoluteZero:
      return fault.Field() + " must be above absolute zero (got " + number(value) + unit + ")";
    case TFault::TRule::DefinedAbove:
      return "The Cross-WLF melt is not defined at " + number(value) + unit +
             ": the melt temperature must be above D2 = " + number(bound) + unit;
    default:
      break;
  }
  return fault.what();
}

TMeltError::TMeltError(TRule rule, std::string_view field, std::optional<TQuantity> quantity,
                       std::optional<double> value, double bound)
    : TFaultFields<TMeltError>(TKind::Melt, {}) {
  SetRule(rule);
  SetField(field);
  SetQuantity(quantity);
  if (value) SetValue(*value);
  SetBound(bound);
  SetMessage(MeltRefusalText(*this, TUnitSystem::Legacy));
}

std::string MeltErrorText(const TMeltError& error, TUnitSystem system) { return MeltRefusalText(error, system); }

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
      throw TMeltError(TFault::TRule::AtLeast, "The melt's infinite-shear viscosity", TQuantity::Viscosity,
                       melt.InfiniteShearViscosity, 0);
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
