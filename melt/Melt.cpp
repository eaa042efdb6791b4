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

}  // namespace

std::string_view MeltModelName(TMeltModel model) { return model == TMeltModel::PowerLaw ? "power-law" : "newtonian"; }

std::optional<TMeltModel> MeltModelByName(std::string_view name) {
  if (name == "newtonian") return TMeltModel::Newtonian;
  if (name == "power-law") return TMeltModel::PowerLaw;
  return std::nullopt;
}

void ValidateMelt(const TMelt& melt) {
  if (melt.Model == TMeltModel::PowerLaw) {
    RequireFinite(melt.Consistency, "The melt's consistency");
    if (melt.Consistency <= 0) {
      throw TMeltError("The melt's consistency must be above 0 P s^(n-1) (got " + MessageNumber(melt.Consistency) +
                       ")");
    }
    RequireFinite(melt.FlowIndex, "The melt's flow index");
    if (melt.FlowIndex <= 0 || melt.FlowIndex > kMaxFlowIndex) {
      throw TMeltError("The melt's flow index must lie in (0, 1.5] (got " + MessageNumber(melt.FlowIndex) + ")");
    }
  }
  if (melt.Temperature) RequireFinite(*melt.Temperature, "The melt temperature");
  RequireFinite(melt.ReferenceTemperature, "The reference temperature");
  RequireFinite(melt.TemperatureSensitivity, "The temperature sensitivity");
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

double FlowIndexOf(const TMelt& melt) { return melt.Model == TMeltModel::PowerLaw ? melt.FlowIndex : 1.0; }

double ApparentViscosity(double consistency, double flowIndex, double shearRate) {
  if (flowIndex == 1) return consistency;
  return consistency * std::pow(shearRate, flowIndex - 1);
}

double PoiseToKgf(double poise) { return static_cast<double>((0.10197L * poise) / 100000); }

}  // namespace morvane::melt
