#include "melt/Melt.h"

#include <cmath>
#include <string>

#include "melt/MeltModels.h"
#include "melt/MessageNumber.h"
#include "model/FloatFault.h"

namespace morvane::melt {
namespace {

std::string RefusalText(const TMeltRefusal& r, TUnitSystem system) {
  const auto number = [&](double legacy) {
    return MessageNumber(r.Quantity ? FromLegacy(*r.Quantity, system, legacy) : legacy);
  };
  std::string unit;
  if (r.Quantity) unit.append(" ").append(UnitLabel(*r.Quantity, system));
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

std::string_view MeltModelName(TMeltModel model) { return MeltModelInfo(model).Name; }

std::optional<TMeltModel> MeltModelByName(std::string_view name) {
  for (const TMeltModelInfo& row : kMeltModelRows)
    if (name == row.Name) return row.Model;
  return std::nullopt;
}

double MeltTemperatureOf(const TMelt& melt) {
  if (melt.Temperature) return *melt.Temperature;
  const TMeltModelInfo& row = MeltModelInfo(melt.Model);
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
  if (!std::isfinite(shift) || shift <= 0) {
    throw TMeltError("The temperature shift exp(-b (T - T0)) is beyond the number range (b = " +
                     MessageNumber(melt.TemperatureSensitivity) +
                     " 1/K, T - T0 = " + MessageNumber(*melt.Temperature - melt.ReferenceTemperature) + " K)");
  }
  return shift;
}

double ShiftedConsistency(const TMelt& melt, double newtonianViscosity) {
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
  return MeltModelInfo(melt.Model).Flow == TFlowForm::Newtonian ? 1.0 : melt.FlowIndex;
}

double ApparentViscosity(double consistency, double flowIndex, double shearRate) {
  if (flowIndex == 1) return consistency;
  return consistency * std::pow(shearRate, flowIndex - 1);
}

double PoiseToKgf(double poise) { return static_cast<double>((0.10197L * poise) / 100000); }

double KgfToDyn(double kgf) { return kgf * static_cast<double>(100000.0L / 0.10197L); }

}  // namespace morvane::melt
