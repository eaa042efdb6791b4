/*
 * Turns a melt description into an object that gives viscosity and flat-plate channel flow, and
 * reports what it cannot compute as TScrewError. MakeChannelMelt picks one of three melts by the
 * model's flow form, and their constructors refuse unusable data before a plate is asked for. The
 * Newtonian and power-law melts scale one stored figure by a shared exponential temperature shift,
 * while the third leaves temperature to its viscosity law. Plate and PlateNear of the latter two
 * end in one private solver and differ only in whether it gets a starting root stress. Results
 * pass a finiteness check on their way out.
 */
#include "screw/ChannelMelt.h"

#include <cmath>
#include <utility>

#include "melt/MeltModels.h"
#include "melt/PowerLawChannel.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

// The value is attached only when it is finite, so an input refused for being NaN or infinite is
// reported by message and quantity alone. The other errors built here follow the same rule.
void RequireInput(bool ok, const char* message, const char* quantity, double value) {
  if (!ok) {
    TScrewError error(TScrewErrorKind::Melt, message, quantity);
    if (std::isfinite(value)) error.WithValue(value);
    throw error;
  }
}

// exp(-b (T - T0)), which must stay a finite number above 0.
double Shift(double referenceTemperature, double sensitivity, double temperature) {
  // At the reference temperature the factor is 1. With b = 0.01 and a melt 20 degrees hotter it is
  // exp(-0.2), about 0.82, so a positive b thins the melt as it heats.
  const double shift = std::exp(-sensitivity * (temperature - referenceTemperature));
  // The exponential overflows to infinity for an exponent above about 709 and underflows to 0
  // below about -745. Writing !(shift > 0) also refuses NaN, which shift <= 0 would let through.
  if (!std::isfinite(shift) || !(shift > 0) || !std::isfinite(temperature)) {
    TScrewError error(TScrewErrorKind::NotFinite, "The melt's temperature shift leaves the number range",
                      "temperature");
    if (std::isfinite(temperature)) error.WithValue(temperature);
    throw error;
  }
  return shift;
}

// Returns its argument so that callers can wrap the expression they return. The figure attached to
// the error is the shear rate, not the viscosity that failed.
double CheckedViscosity(double viscosity, double shearRate) {
  if (!std::isfinite(viscosity) || !(viscosity > 0)) {
    TScrewError error(TScrewErrorKind::NotFinite, "The melt's viscosity leaves the number range", "shear rate");
    if (std::isfinite(shearRate)) error.WithValue(shearRate);
    throw error;
  }
  return viscosity;
}

// Only finiteness is required, not a sign: a steep opposing gradient may drive the net flow
// backwards. With V = 10, H = 1, viscosity 1000 and G = 120000 the flow is 5 - 10 = -5, which is a
// valid plate.
TPlate CheckedPlate(TPlate plate) {
  if (!std::isfinite(plate.Flow) || !std::isfinite(plate.BarrelStress)) {
    throw TScrewError(TScrewErrorKind::NotFinite, "The channel flow leaves the number range", "channel flow");
  }
  return plate;
}

}  // namespace

TNewtonianChannelMelt::TNewtonianChannelMelt(double viscosity, double referenceTemperature,
                                             double temperatureSensitivity)
    : Viscosity_(viscosity),
      ReferenceTemperature_(referenceTemperature),
      TemperatureSensitivity_(temperatureSensitivity) {
  RequireInput(std::isfinite(viscosity) && viscosity > 0, "The viscosity must be above 0", "viscosity", viscosity);
  RequireInput(std::isfinite(referenceTemperature), "The reference temperature must be a finite number",
               "reference temperature", referenceTemperature);
  // Zero and negative sensitivities are accepted; zero makes the viscosity the same at every
  // temperature.
  RequireInput(std::isfinite(temperatureSensitivity), "The temperature sensitivity must be a finite number",
               "temperature sensitivity", temperatureSensitivity);
}

double TNewtonianChannelMelt::Viscosity(double shearRate, double temperature) const {
  // The shear rate does not change a Newtonian viscosity; it is passed on only for the error to
  // carry.
  return CheckedViscosity(Viscosity_ * Shift(ReferenceTemperature_, TemperatureSensitivity_, temperature), shearRate);
}

TPlate TNewtonianChannelMelt::Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const {
  const melt::TPlateFlow flow =
      melt::NewtonianPlateFlow(Viscosity(plateSpeed / gap, temperature), plateSpeed, gap, pressureGradient);
  return CheckedPlate({.Flow = flow.Flow, .BarrelStress = flow.BarrelStress});
}

TPowerLawChannelMelt::TPowerLawChannelMelt(double consistency, double flowIndex, double referenceTemperature,
                                           double temperatureSensitivity)
    : Consistency_(consistency),
      FlowIndex_(flowIndex),
      ReferenceTemperature_(referenceTemperature),
      TemperatureSensitivity_(temperatureSensitivity) {
  RequireInput(std::isfinite(consistency) && consistency > 0, "The consistency must be above 0", "consistency",
               consistency);
  // A NaN index fails both comparisons, so it is refused here without a separate finiteness test.
  RequireInput(flowIndex > 0 && flowIndex <= melt::kMaxFlowIndex, "The flow index must lie in (0, 1.5]", "flow index",
               flowIndex);
  // Comes after the range test, so this message is left for indices that are positive but tiny:
  // for n = 1e-310, 1/n would be 1e310, beyond the largest double of about 1.8e308.
  RequireInput(melt::IsFlowIndex(flowIndex), "The flow index is too small: 1/n leaves the number range", "flow index",
               flowIndex);
  RequireInput(std::isfinite(referenceTemperature), "The reference temperature must be a finite number",
               "reference temperature", referenceTemperature);
  RequireInput(std::isfinite(temperatureSensitivity), "The temperature sensitivity must be a finite number",
               "temperature sensitivity", temperatureSensitivity);
}

double TPowerLawChannelMelt::Consistency(double temperature) const {
  // Temperature scales the consistency alone; the flow index stays the same at every temperature.
  return Consistency_ * Shift(ReferenceTemperature_, TemperatureSensitivity_, temperature);
}

double TPowerLawChannelMelt::Viscosity(double shearRate, double temperature) const {
  // For a consistency of 10000 and n = 0.5, a shear rate of 100 gives 10000 * 100^(-0.5) = 1000
  // poise.
  return CheckedViscosity(melt::ApparentViscosity(Consistency(temperature), FlowIndex_, shearRate), shearRate);
}

TPlate TPowerLawChannelMelt::Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const {
  return Solved(plateSpeed, gap, pressureGradient, temperature, std::nullopt);
}

TPlate TPowerLawChannelMelt::PlateNear(double plateSpeed, double gap, double pressureGradient, double temperature,
                                       const TPlate& near, double nearGradient, double nearGap) const {
  // Recovers the nearby plate's root stress from its barrel stress, so the gradient and gap must
  // be the ones that plate was solved with, not the new ones. A barrel stress of 50000 at gradient
  // 100000 and gap 0.3 gives 50000 - 30000 = 20000.
  return Solved(plateSpeed, gap, pressureGradient, temperature, near.BarrelStress - nearGradient * nearGap);
}

TPlate TPowerLawChannelMelt::Solved(double plateSpeed, double gap, double pressureGradient, double temperature,
                                    std::optional<double> rootStressGuess) const {
  // Evaluated before the try, so a temperature outside the shift's range is reported as such and
  // not as a channel flow without an answer.
  const double m = Consistency(temperature);
  try {
    // A guess that is not finite is dropped and the plate is solved as if none had been given.
    const melt::TFlatPlateFlow flow =
        rootStressGuess && std::isfinite(*rootStressGuess)
            ? melt::SolveFlatPlateFlow(plateSpeed, gap, pressureGradient, m, FlowIndex_, *rootStressGuess)
            : melt::SolveFlatPlateFlow(plateSpeed, gap, pressureGradient, m, FlowIndex_);
    // The stress runs tau0 + G y from the root (y = 0) to the barrel (y = H).
    return CheckedPlate({.Flow = flow.Flow, .BarrelStress = flow.RootStress + pressureGradient * gap});
  } catch (const melt::TMeltError&) {
    // The melt layer's text carries its figures; ours stays plain, with the gradient as the value.
    TScrewError error(TScrewErrorKind::Melt, "The melt's channel flow has no answer for these conditions",
                      "pressure gradient");
    if (std::isfinite(pressureGradient)) error.WithValue(pressureGradient);
    throw error;
  }
}

TLawChannelMelt::TLawChannelMelt(std::shared_ptr<const melt::TViscosityLaw> law, TStopToken stop)
    : Law_(std::move(law)), Stop_(stop) {
  // The parameter has been moved from, so the member is tested, and this must precede the next
  // line, which dereferences it.
  if (!Law_) throw TScrewError(TScrewErrorKind::Input, "The channel melt needs a viscosity law", "melt");
  Master_ = melt::TMasterCurve::Shared(*Law_);
}

double TLawChannelMelt::Viscosity(double shearRate, double temperature) const {
  try {
    // The law receives the temperature itself; no exponential shift is applied on top of it.
    return CheckedViscosity(Law_->Viscosity(shearRate, temperature), shearRate);
  } catch (const melt::TMeltError&) {
    // The melt layer's text carries its figures; ours stays plain, with the temperature as the value.
    TScrewError error(TScrewErrorKind::Melt, "The melt has no viscosity at this temperature", "temperature");
    if (std::isfinite(temperature)) error.WithValue(temperature);
    throw error;
  }
}

TPlate TLawChannelMelt::Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const {
  return Solved(plateSpeed, gap, pressureGradient, temperature, std::nullopt);
}

TPlate TLawChannelMelt::PlateNear(double plateSpeed, double gap, double pressureGradient, double temperature,
                                  const TPlate& near, double nearGradient, double nearGap) const {
  // The stress runs tau0 + G y from the root to the barrel.
  return Solved(plateSpeed, gap, pressureGradient, temperature, near.BarrelStress - nearGradient * nearGap);
}

TPlate TLawChannelMelt::Solved(double plateSpeed, double gap, double pressureGradient, double temperature,
                               std::optional<double> rootStressGuess) const {
  try {
    // The curve is passed as a plain pointer, null if the law has none; the shared member keeps it
    // alive during the call.
    const melt::TPlateFlow flow =
        melt::PlateFlow(*Law_, Master_.get(), plateSpeed, gap, pressureGradient, temperature, rootStressGuess, Stop_);
    // The barrel stress comes directly from this solver, whereas the power-law one returns the
    // root stress and needs the gradient term added.
    return CheckedPlate({.Flow = flow.Flow, .BarrelStress = flow.BarrelStress});
  } catch (const melt::TMeltError&) {
    TScrewError error(TScrewErrorKind::Melt, "The melt's channel flow has no answer for these conditions",
                      "pressure gradient");
    if (std::isfinite(pressureGradient)) error.WithValue(pressureGradient);
    throw error;
  }
}

std::unique_ptr<TChannelMelt> MakeChannelMelt(const melt::TMelt& melt, double newtonianViscosity, TStopToken stop) {
  // The temperature is optional and is not stored in the melt built below, but one that is present
  // must still be finite.
  if (melt.Temperature) {
    RequireInput(std::isfinite(*melt.Temperature), "The melt temperature must be a finite number", "temperature",
                 *melt.Temperature);
  }
  switch (melt::MeltModelInfo(melt.Model).Flow) {
    case melt::TFlowForm::Newtonian:
      break;
    case melt::TFlowForm::PowerLaw:
      return std::make_unique<TPowerLawChannelMelt>(melt.Consistency, melt.FlowIndex, melt.ReferenceTemperature,
                                                    melt.TemperatureSensitivity);
    case melt::TFlowForm::General:
      try {
        // The law is built inside the try so that its refusal becomes a TScrewError that keeps the
        // original text and cause.
        return std::make_unique<TLawChannelMelt>(melt::MakeViscosityLaw(melt, newtonianViscosity), stop);
      } catch (const melt::TMeltError& e) {
        throw TScrewError(TScrewErrorKind::Melt, e.what(), "melt").CausedBy(e);
      }
  }
  // Reached by the Newtonian case, which breaks out of the switch; the other two cases return or
  // throw inside it.
  return std::make_unique<TNewtonianChannelMelt>(newtonianViscosity, melt.ReferenceTemperature,
                                                 melt.TemperatureSensitivity);
}

double InletTemperatureOf(const melt::TMelt& melt) {
  try {
    // A melt that has no inlet temperature to give is reported under the temperature field, with
    // the melt layer's message kept.
    return melt::MeltTemperatureOf(melt);
  } catch (const melt::TMeltError& e) {
    throw TScrewError(TScrewErrorKind::Melt, e.what(), "temperature").CausedBy(e);
  }
}

}  // namespace morvane::screw
