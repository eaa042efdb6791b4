/*
 * Words the refusals of melt data and computes the figures a melt has at its temperature. A
 * refusal raised with a rule keeps its numbers as fields, and one function turns them into text,
 * first for the error's own message and again whenever another unit system is asked for. The
 * temperature shift feeds the shifted consistency, and the model's table row decides which base
 * value is shifted. The functions keep no state between calls.
 */
#include "melt/Melt.h"

#include <cmath>
#include <string>

#include "melt/MeltModels.h"
#include "melt/MessageNumber.h"
#include "model/FloatFault.h"
#include "model/NumberText.h"

namespace morvane::melt {

// Expects an n that IsFlowIndex turned down: one inside the range can then have failed only on its
// reciprocal. A NaN compares false and gets the range text.
std::string FlowIndexRefusal(std::string_view what, double n) {
  std::string text(what);
  text +=
      n > 0 && n <= kMaxFlowIndex ? " is too small: 1/n leaves the number range (got " : " must lie in (0, 1.5] (got ";
  text += MessageNumber(n);
  return text + ")";
}

std::string MeltRefusalText(const TFault& fault, TUnitSystem system) {
  const std::optional<TQuantity> quantity = fault.Quantity();
  // Every digit of a figure in the report's units, so that a value refused
  // is the value given; a figure converted to another system as the
  // shortest text at 15 digits, without the bits the conversion leaves.
  const auto number = [&](double legacy) {
    if (!quantity || system == TUnitSystem::Legacy) return MessageNumber(legacy);
    return ConvertedText(FromLegacy(*quantity, system, legacy));
  };
  // The leading space belongs to the unit, so a pure number is followed by no gap.
  const std::string unit = quantity ? " " + std::string(UnitLabel(*quantity, system)) : std::string();
  // The zeros only fill in for absent numbers. AboveAbsoluteZero and DefinedAbove print the value
  // without testing for it, so a fault with either rule has to carry one.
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
  // Comes last because the text is read back from the fields set above.
  SetMessage(MeltRefusalText(*this, TUnitSystem::Legacy));
}

std::string_view MeltModelName(TMeltModel model) { return MeltModelInfo(model).Name; }

std::optional<TMeltModel> MeltModelByName(std::string_view name) {
  for (const TMeltModelInfo& row : kMeltModelRows)
    if (name == row.Name) return row.Model;
  return std::nullopt;
}

double MeltTemperatureOf(const TMelt& melt) {
  if (melt.Temperature) return *melt.Temperature;
  const TMeltModelInfo& row = MeltModelInfo(melt.Model);
  // An unset reference temperature is 0, which would pass for a real 0 degC, so the melt is
  // refused instead.
  if (row.NeedsTemperature) {
    std::string text = "A ";
    text += row.Phrase;
    throw TMeltError(text + " melt has no reference temperature: give its melt temperature");
  }
  return melt.ReferenceTemperature;
}

double TemperatureShift(const TMelt& melt) {
  if (!melt.Temperature) return 1.0;
  const double shift = std::exp(-melt.TemperatureSensitivity * (*melt.Temperature - melt.ReferenceTemperature));
  // A double's exp overflows to infinity past an exponent of about 709 and underflows to 0 below
  // about -745. Either would wipe out the viscosity it multiplies.
  if (!std::isfinite(shift) || shift <= 0) {
    throw TMeltError("The temperature shift exp(-b (T - T0)) is beyond the number range (b = " +
                     MessageNumber(melt.TemperatureSensitivity) +
                     " 1/K, T - T0 = " + MessageNumber(*melt.Temperature - melt.ReferenceTemperature) + " K)");
  }
  return shift;
}

double ShiftedConsistency(const TMelt& melt, double newtonianViscosity) {
  // Every flow form but the power law starts from the caller's viscosity, Carreau-Yasuda and
  // Cross-WLF included.
  const bool powerLaw = MeltModelInfo(melt.Model).Flow == TFlowForm::PowerLaw;
  const double base = powerLaw ? melt.Consistency : newtonianViscosity;
  // Without a temperature the value stays bit for bit what was entered.
  if (!melt.Temperature) return base;
  const double shift = TemperatureShift(melt);
  // The shift is in range; the product may not be (a viscosity of 2000 P
  // shifted by exp(705)).
  const TFaultScope scope("the melt's temperature shift");
  return scope.Store(base * shift, powerLaw ? "Consistency" : "Viscosity");
}

double FlowIndexOf(const TMelt& melt) {
  // A flow index left in the struct of a Newtonian melt has no effect.
  return MeltModelInfo(melt.Model).Flow == TFlowForm::Newtonian ? 1.0 : melt.FlowIndex;
}

double ApparentViscosity(double consistency, double flowIndex, double shearRate) {
  // For n below 1 a shear rate of 0 gives infinity. With consistency 20000, n = 0.5 and a rate of
  // 100, the result is 20000 / 10 = 2000.
  if (flowIndex == 1) return consistency;
  return consistency * std::pow(shearRate, flowIndex - 1);
}

double PoiseToKgf(double poise) { return static_cast<double>((0.10197L * poise) / 100000); }

// The factor is rounded to double before the product, so a round trip through PoiseToKgf may
// differ in the last digits. 1 kgf/cm2 gives about 980680.6.
double KgfToDyn(double kgf) { return kgf * static_cast<double>(100000.0L / 0.10197L); }

}  // namespace morvane::melt
