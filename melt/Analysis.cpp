#include "melt/Analysis.h"

#include <cmath>
#include <string>
#include <string_view>

#include "melt/MeltModels.h"
#include "melt/PowerLawChannel.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"

namespace morvane::melt {
namespace {

constexpr double kErgPerSecondPerWatt = 1e7;

}  // namespace

void ValidateMeltOptions(const TMeltOptions& options) {
  ValidateMelt(options.Melt);
  if (!std::isfinite(options.FlightClearance) || options.FlightClearance < 0) {
    throw TMeltError(TFault::TRule::AtLeast, "The flight clearance", TQuantity::Length, std::nullopt, 0);
  }
  if (!std::isfinite(options.HeatCapacity) || options.HeatCapacity <= 0) {
    throw TMeltError(TFault::TRule::Above, "The heat capacity", TQuantity::HeatCapacity, std::nullopt, 0);
  }
}

TMeltScrew::TMeltScrew(const TInputValues& inputs, const TMeltOptions& options) : Options_(options) {
  ValidateMeltOptions(options);
  const TMelt& melt = options.Melt;
  const TFlowForm form = MeltModelInfo(melt.Model).Flow;
  const bool powerLaw = form == TFlowForm::PowerLaw;
  const bool law = form == TFlowForm::General;
  FlowIndex_ = FlowIndexOf(melt);
  if (law) {
    Law_ = MakeViscosityLaw(melt, inputs[TInput::Viscosity]);
    Temperature_ = MeltTemperatureOf(melt);
  } else {
    Consistency_ = ShiftedConsistency(melt, inputs[TInput::Viscosity]);
  }

  // The channel's geometry from the inputs, for the apparent viscosities: the
  // report's record forms the same helix angle and width.
  Channel_ =
      TChannelGeometry::Of(inputs[TInput::BarrelDiameter], inputs[TInput::ScrewPitch], inputs[TInput::FlightWidth]);
  const double revsPerSecond = inputs[TInput::ScrewSpeed] / 60;
  const double clearance = options.FlightClearance;
  if (powerLaw || law) {
    const double barrelSpeed = Channel_.BarrelSpeed(revsPerSecond);
    const double plateSpeed = Channel_.DownSpeed(barrelSpeed);
    const auto apparent = [&](double shearRate) {
      return law ? Law_->Viscosity(shearRate, Temperature_) : ApparentViscosity(Consistency_, FlowIndex_, shearRate);
    };
    ChannelViscosity_ = apparent(plateSpeed / inputs[TInput::ChannelDepth]);
    ClearanceViscosity_ = clearance > 0 ? apparent(barrelSpeed / clearance) : ChannelViscosity_;
    CrossViscosity_ = apparent(barrelSpeed / inputs[TInput::ChannelDepth]);
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (revsPerSecond == 0 && powerLaw && !positive(ChannelViscosity_)) {
      // A still screw shears nothing, and a power law other than n = 1 has no
      // viscosity at no shear. None is needed in the channel: its flow is the
      // power law's own pressure flow, and no plate moves across it. The
      // record takes m for the report's Newtonian pressure flow, which the
      // power-law channel does not use. The clearance's leakage does need one.
      ChannelViscosity_ = Consistency_;
      CrossViscosity_ = Consistency_;
      if (clearance == 0) ClearanceViscosity_ = Consistency_;
    }
    if (!positive(ChannelViscosity_) || !positive(ClearanceViscosity_) || !positive(CrossViscosity_)) {
      throw TMeltError(
          "The melt's apparent viscosity has no finite value above 0 for this design (a screw speed "
          "or channel depth of 0?)");
    }
  } else {
    ChannelViscosity_ = Consistency_;
    ClearanceViscosity_ = Consistency_;
    CrossViscosity_ = Consistency_;
  }

  TInputValues values = inputs;
  values[TInput::Viscosity] = ChannelViscosity_;
  Evaluation_ = EvaluateDesign(values);
  // A still screw has no drag flow, so the strain per unit of flow has no
  // value: the flows and powers need only the barrel and mean stages.
  const bool strainOnly = revsPerSecond == 0 && Evaluation_.StagesDone == static_cast<int>(TStage::Strain);
  if (Evaluation_.Fault && !strainOnly) throw *Evaluation_.Fault;
  const TCalcData& d = Evaluation_.Data;

  DragFactor_ = static_cast<double>(static_cast<long double>(d.Fde) * d.Fdc);
  PressureFactor_ = static_cast<double>(static_cast<long double>(d.Fpe) * d.Fpc);
  DragFlow_ = d.Qdr;
  // The record's helix angle and width are the channel's (Channel_.HelixAngle
  // is d.HelixAngle, Channel_.Width d.ChannelWidth); its speeds are at the
  // record's revolutions per second.
  const double barrelSpeed = Channel_.BarrelSpeed(d.RevsPerSecond);
  PlateSpeed_ = Channel_.DownSpeed(barrelSpeed);
  HelicalLength_ = Channel_.DownChannelLength(d.ScrewPitch * d.LengthRatio);
  Section_ = TChannelSection{.Width = Channel_.Width,
                             .Depth = d.ChannelDepth,
                             .BarrelSpeed = barrelSpeed,
                             .DownSpeed = PlateSpeed_,
                             .CrossSpeed = Channel_.CrossSpeed(barrelSpeed),
                             .FlightWidth = d.FlightWidth,
                             .CosHelix = Channel_.Cos,
                             .DragFactor = DragFactor_,
                             .PressureFactor = PressureFactor_};
  // The channel on the mean diameter D - H, its helix angle the record's
  // MeanHelixAngle; its width formed in double, the mean basis's own rounding.
  const TChannelGeometry mean = TChannelGeometry::Of(d.MeanDiameter, d.ScrewPitch, d.FlightWidth);
  MeanPlateSpeed_ = mean.DownSpeed(mean.BarrelSpeed(d.RevsPerSecond));
  MeanWidth_ = mean.Cos * (d.ScrewPitch - d.FlightWidth);
  MeanHelicalLength_ = mean.DownChannelLength(d.ScrewPitch * d.LengthRatio);
  ConsistencyKgf_ = PoiseToKgf(Consistency_);
  LeakagePerPressure_ = melt::LeakageFlow(d, clearance, PoiseToKgf(ClearanceViscosity_), 1.0);
  if (form == TFlowForm::Newtonian) {
    // The report's own barrel steps at a unit pressure difference give the slope.
    TCalcData unit = RecordOf(values);
    unit.PressureDifference = 1.0;
    EvaluateStage(unit, TStage::Barrel);
    NewtonianSlope_ = unit.Qpr;
  }
}

double TMeltScrew::NetFlow(double pressure) const {
  const TCalcData& d = Evaluation_.Data;
  if (MeltModelInfo(Options_.Melt.Model).Flow == TFlowForm::Newtonian) {
    // At the entered pressure difference: the report's corrected flows themselves.
    if (pressure == d.PressureDifference) return static_cast<double>(static_cast<long double>(d.Qdr) - d.Qpr);
    return DragFlow_ - NewtonianSlope_ * pressure;
  }
  const double flat = PlateFlowPerWidth(PlateSpeed_, pressure / HelicalLength_);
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

TPlateFlow TMeltScrew::ChannelPlate(double pressure) const {
  const double depth = Evaluation_.Data.ChannelDepth;
  const double gradient = pressure / HelicalLength_;  // kgf/cm3
  switch (MeltModelInfo(Options_.Melt.Model).Flow) {
    case TFlowForm::Newtonian:
      return NewtonianPlateFlow(Consistency_, PlateSpeed_, depth, KgfToDyn(gradient));
    case TFlowForm::PowerLaw: {
      // In kgf units, as the channel's flow (NetFlow): its stress runs tau0 +
      // G y from the root (y = 0) to the barrel (y = H).
      const TFlatPlateFlow flow = SolveFlatPlateFlow(PlateSpeed_, depth, gradient, ConsistencyKgf_, FlowIndex_);
      return {.Flow = flow.Flow, .BarrelStress = KgfToDyn(flow.RootStress + gradient * depth)};
    }
    case TFlowForm::General:
      break;
  }
  return PlateFlow(*Law_, PlateSpeed_, depth, KgfToDyn(gradient), Temperature_);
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

TPowerFigures TMeltScrew::PowersAt(double pressure) const {
  const TCalcData& d = Evaluation_.Data;
  const TPlateFlow plate = ChannelPlate(pressure);
  const double leakage = LeakageFlow(pressure);
  const double flow = Flow(pressure);  // cm3/s, what leaves the screw
  const TChannelPowers powers = ChannelPowers(Section_, TChannelPoint{.PlateFlow = plate.Flow,
                                                                      .BarrelStress = plate.BarrelStress,
                                                                      .Gradient = KgfToDyn(pressure / HelicalLength_),
                                                                      .CrossViscosity = CrossViscosity_,
                                                                      .Clearance = Options_.FlightClearance,
                                                                      .ClearanceViscosity = ClearanceViscosity_,
                                                                      .Leakage = leakage});
  // Every figure is checked by its value as it is formed, and by the fault
  // flags from there on: one beyond the number range (a clearance or heat
  // capacity far outside a real machine's) is a fault naming it. (The
  // plate's root-finder raises flags that are no faults of ours.)
  constexpr std::string_view kStep = "the power and melt temperature figures";
  const TFaultScope scope(kStep);
  const auto store = [&](double value, std::string_view quantity) {
    if (!std::isfinite(value)) {
      throw TFloatFault(std::isnan(value) ? TFaultKind::InvalidOperation : TFaultKind::Overflow, std::string(kStep),
                        std::string(quantity));
    }
    return scope.Store(value, quantity);
  };
  // One zone at one gradient: the terms per unit length over the helical length, erg/s to W.
  const double scale = HelicalLength_ / kErgPerSecondPerWatt;
  TPowerFigures f;
  f.Shaft = store((powers.DownShaft + powers.Cross) * scale, "ShaftPower");
  f.Dissipation = store((powers.DownHeat + powers.Cross + powers.Leakage) * scale, "Dissipation");
  f.PressureWork = store(f.Shaft - f.Dissipation, "PressureWork");
  f.Clearance = store(powers.Clearance * scale, "ClearancePower");
  if (flow > 0) {
    const double massFlow = store(d.Density * flow, "MassFlow");  // g/s
    f.TemperatureRise = store((f.Dissipation + f.Clearance) / (massFlow * Options_.HeatCapacity), "TemperatureRise");
    f.SpecificEnergy = store((f.Shaft + f.Clearance) / 1000 / OutputRate(flow, d.Density), "SpecificEnergy");
  }
  return f;
}

TMeltAnalysis AnalyzeDesign(const TInputValues& inputs, const TMeltOptions& options, bool audit) {
  const TMeltScrew screw(inputs, options);
  TMeltAnalysis a;
  a.Evaluation = screw.Evaluation();
  const TCalcData& d = a.Evaluation.Data;
  a.ChannelViscosity = screw.ChannelViscosity();
  a.ClearanceViscosity = screw.ClearanceViscosity();
  a.Flow = screw.FlowsAt(d.PressureDifference);
  a.Power = screw.PowersAt(d.PressureDifference);
  if (audit) a.Audit = AuditDesign(d);
  return a;
}

}  // namespace morvane::melt
