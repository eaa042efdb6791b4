/*
 * Turns screw inputs and melt options into net flow, leakage, output and power. The TMeltScrew
 * constructor does the work that does not depend on pressure: it validates the options, reduces
 * the melt to one apparent viscosity for the channel and one for the clearance, evaluates the
 * design with the channel value, and stores factors and geometry. The const flow methods read
 * those stored values, so one screw can be asked for many pressures. AnalyzeDesign builds a screw,
 * takes its flows at the entered pressure difference and adds the power and audit figures.
 */
#include "melt/Analysis.h"

#include <cmath>
#include <numbers>

#include "melt/PowerLawChannel.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"

namespace morvane::melt {

// The melt's own refusal comes first. A clearance of 0 passes, a heat capacity of 0 does not; the
// finite tests are needed because NaN fails every ordered comparison.
void ValidateMeltOptions(const TMeltOptions& options) {
  ValidateMelt(options.Melt);
  if (!std::isfinite(options.FlightClearance) || options.FlightClearance < 0) {
    throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::AtLeast,
                                  .What = "The flight clearance",
                                  .Quantity = TQuantity::Length,
                                  .Value = options.FlightClearance,
                                  .Bound = 0,
                                  .WithValue = false});
  }
  if (!std::isfinite(options.HeatCapacity) || options.HeatCapacity <= 0) {
    throw TMeltError(TMeltRefusal{.Rule = TMeltRefusal::TRule::Above,
                                  .What = "The heat capacity",
                                  .Quantity = TQuantity::HeatCapacity,
                                  .Value = options.HeatCapacity,
                                  .Bound = 0,
                                  .WithValue = false});
  }
}

TMeltScrew::TMeltScrew(const TInputValues& inputs, const TMeltOptions& options) : Options_(options) {
  ValidateMeltOptions(options);
  const TMelt& melt = options.Melt;
  const bool powerLaw = melt.Model == TMeltModel::PowerLaw;
  const bool law = melt.Model == TMeltModel::CarreauYasuda || melt.Model == TMeltModel::CrossWlf;
  FlowIndex_ = FlowIndexOf(melt);
  // Law_ is set for these two models only, and PlateFlowPerWidth picks its solver by whether it is
  // set.
  if (law) {
    Law_ = MakeViscosityLaw(melt, inputs[TInput::Viscosity]);
    Temperature_ = MeltTemperatureOf(melt);
  } else {
    Consistency_ = ShiftedConsistency(melt, inputs[TInput::Viscosity]);
  }

  // The plate speed and the clearance shear rate from the inputs alone, for
  // the apparent viscosities; the report's record repeats the geometry.
  const double pi = std::numbers::pi;
  const double diameter = inputs[TInput::BarrelDiameter];
  const double revsPerSecond = inputs[TInput::ScrewSpeed] / 60;
  const double clearance = options.FlightClearance;
  if (powerLaw || law) {
    // The helix angle comes from one unrolled turn: a pitch equal to pi times the diameter gives
    // 45 degrees, so about 0.707 of the barrel speed runs along the channel.
    const double phi = std::atan(inputs[TInput::ScrewPitch] / (pi * diameter));
    const double plateSpeed = pi * diameter * revsPerSecond * std::cos(phi);
    const auto apparent = [&](double shearRate) {
      return law ? Law_->Viscosity(shearRate, Temperature_) : ApparentViscosity(Consistency_, FlowIndex_, shearRate);
    };
    ChannelViscosity_ = apparent(plateSpeed / inputs[TInput::ChannelDepth]);
    // The clearance sees the full circumferential speed. With no clearance the channel value
    // stands in, which avoids dividing by 0.
    ClearanceViscosity_ = clearance > 0 ? apparent(pi * diameter * revsPerSecond / clearance) : ChannelViscosity_;
    if (!std::isfinite(ChannelViscosity_) || !(ChannelViscosity_ > 0) || !std::isfinite(ClearanceViscosity_) ||
        !(ClearanceViscosity_ > 0)) {
      throw TMeltError(
          "The melt's apparent viscosity has no finite value above 0 for this design (a screw speed "
          "or channel depth of 0?)");
    }
  } else {
    ChannelViscosity_ = Consistency_;
    ClearanceViscosity_ = Consistency_;
  }

  // A copy carries the channel viscosity into the evaluation, leaving the caller's inputs as
  // entered.
  TInputValues values = inputs;
  values[TInput::Viscosity] = ChannelViscosity_;
  Evaluation_ = EvaluateDesign(values);
  // The evaluation returns its fault instead of throwing it, so it must be raised before the
  // record is used below.
  if (Evaluation_.Fault) throw *Evaluation_.Fault;
  const TCalcData& d = Evaluation_.Data;

  DragFactor_ = static_cast<double>(static_cast<long double>(d.Fde) * d.Fdc);
  PressureFactor_ = static_cast<double>(static_cast<long double>(d.Fpe) * d.Fpc);
  DragFlow_ = d.Qdr;
  PlateSpeed_ = pi * d.BarrelDiameter * d.RevsPerSecond * std::cos(d.HelixAngle);
  HelicalLength_ = d.ScrewPitch * d.LengthRatio / std::sin(d.HelixAngle);
  MeanPlateSpeed_ = pi * d.MeanDiameter * d.RevsPerSecond * std::cos(d.MeanHelixAngle);
  MeanWidth_ = std::cos(d.MeanHelixAngle) * (d.ScrewPitch - d.FlightWidth);
  MeanHelicalLength_ = d.ScrewPitch * d.LengthRatio / std::sin(d.MeanHelixAngle);
  ConsistencyKgf_ = PoiseToKgf(Consistency_);
  // Leakage at a pressure of 1, which LeakageFlow scales linearly.
  LeakagePerPressure_ = melt::LeakageFlow(d, clearance, PoiseToKgf(ClearanceViscosity_), 1.0);
  if (melt.Model == TMeltModel::Newtonian) {
    // The report's own barrel steps at a unit pressure difference give the slope.
    TCalcData unit = RecordOf(values);
    unit.PressureDifference = 1.0;
    EvaluateStage(unit, TStage::Barrel);
    NewtonianSlope_ = unit.Qpr;
  }
}

double TMeltScrew::NetFlow(double pressure) const {
  const TCalcData& d = Evaluation_.Data;
  if (Options_.Melt.Model == TMeltModel::Newtonian) {
    // At the entered pressure difference: the report's corrected flows themselves.
    if (pressure == d.PressureDifference) return static_cast<double>(static_cast<long double>(d.Qdr) - d.Qpr);
    // With a drag flow of 50 and a slope of 0.2, a pressure of 100 gives 30.
    return DragFlow_ - NewtonianSlope_ * pressure;
  }
  const double flat = PlateFlowPerWidth(PlateSpeed_, pressure / HelicalLength_);
  // The flat-plate flow's shortfall against Qd is the pressure loss, corrected before it leaves
  // the drag flow: Qd 100, plate flow 70, factor 0.9 and drag flow 95 give 95 - 27 = 68.
  return DragFlow_ - PressureFactor_ * (d.Qd - d.ChannelWidth * flat);
}

// Uses the mean-diameter geometry throughout and applies no drag or pressure factor, unlike
// NetFlow.
double TMeltScrew::MeanNetFlow(double pressure) const {
  return MeanWidth_ * PlateFlowPerWidth(MeanPlateSpeed_, pressure / MeanHelicalLength_);
}

// A positive gradient opposes the plate's drag, so the result can be negative.
double TMeltScrew::PlateFlowPerWidth(double plateSpeed, double gradient) const {
  const double depth = Evaluation_.Data.ChannelDepth;
  // The power law in kgf units (its flow depends on G/m only); any other law in
  // cgs, the gradient taken to dyn/cm3 with the report's factor.
  if (!Law_) return FlatPlateFlow(plateSpeed, depth, gradient, ConsistencyKgf_, FlowIndex_);
  return PlateFlow(*Law_, plateSpeed, depth, KgfToDyn(gradient), Temperature_).Flow;
}

double TMeltScrew::LeakageFlow(double pressure) const { return LeakagePerPressure_ * pressure; }

TMeltFlows TMeltScrew::FlowsAt(double pressure) const {
  TMeltFlows f;
  f.Drag = DragFlow_;
  // A power-law melt's flow comes from a root-finder, whose status flags are
  // no faults of ours: that figure is checked by its value.
  f.Net = NetFlow(pressure);
  const TFaultScope scope("the melt's flows");
  if (!std::isfinite(f.Net)) {
    throw TFloatFault(std::isnan(f.Net) ? TFaultKind::InvalidOperation : TFaultKind::Overflow, "the melt's flows",
                      "NetFlow");
  }
  f.Leakage = scope.Store(LeakageFlow(pressure), "LeakageFlow");
  // Leakage comes off before the conversion to output: net 50 and leakage 2 convert 48.
  f.Output = scope.Store(OutputRateExtended(f.Net - f.Leakage, Evaluation_.Data.Density), "MeltOutput");
  return f;
}

TMeltAnalysis AnalyzeDesign(const TInputValues& inputs, const TMeltOptions& options) {
  const TMeltScrew screw(inputs, options);
  TMeltAnalysis a;
  a.Evaluation = screw.Evaluation();
  const TCalcData& d = a.Evaluation.Data;
  a.ChannelViscosity = screw.ChannelViscosity();
  a.ClearanceViscosity = screw.ClearanceViscosity();
  a.Flow = screw.FlowsAt(d.PressureDifference);
  // The record already holds the channel viscosity, not the entered one; the clearance value has
  // to be passed separately.
  a.Power = PowerFigures(d, a.ChannelViscosity, a.ClearanceViscosity, options.FlightClearance, options.HeatCapacity);
  a.Audit = AuditDesign(d);
  return a;
}

}  // namespace morvane::melt
