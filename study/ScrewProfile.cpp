#include "study/ScrewProfile.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "melt/GeneralizedFlow.h"
#include "melt/Melt.h"
#include "melt/Viscosity.h"
#include "model/FloatFault.h"
#include "study/MeltOperatingPoint.h"
#include "study/NumberFormat.h"
#include "study/StudyDesign.h"

namespace morvane::study {

std::string_view ProfileWarningKindName(TProfileWarningKind kind) {
  switch (kind) {
    case TProfileWarningKind::Temperature:
      return "temperature-limit";
    case TProfileWarningKind::Pressure:
      return "pressure-limit";
    case TProfileWarningKind::BackFlow:
      return "back-flow";
  }
  return "temperature-limit";
}

std::vector<screw::TZone> ProfileZones(const TStudyDesign& design) {
  std::vector<screw::TZone> zones =
      design.Profile.Zones.empty() ? screw::DefaultZones(design.Inputs) : design.Profile.Zones;
  if (design.Profile.BarrelTemperature) {
    for (screw::TZone& zone : zones)
      if (!zone.BarrelTemperature) zone.BarrelTemperature = design.Profile.BarrelTemperature;
  }
  return zones;
}

namespace {

// One die at the discharge, as the march asks for its pressure drop.
struct TProfileDie {
  std::optional<melt::TPowerLawDie> Shape;  // none: the die's Newtonian conductance alone
  double Conductance = 0;                   // cm3
};

// Where the rows pass a limit: the highest value and the stretch over it.
void LimitWarning(const screw::TScrewProfile& p, TProfileWarningKind kind, std::optional<double> limit,
                  double (*value)(const screw::TProfileRow&), std::vector<TProfileWarning>& warnings) {
  if (!limit) return;
  std::optional<TProfileWarning> w;
  for (const screw::TProfileRow& row : p.Rows) {
    if (!(value(row) > *limit)) continue;
    if (!w) w = TProfileWarning{kind, value(row), *limit, row.Position, row.Position, row.Zone, row.Zone};
    w->Value = std::max(w->Value, value(row));
    w->End = row.Position;
    w->EndZone = row.Zone;
  }
  // A peak between rows is still a peak.
  if (kind == TProfileWarningKind::Temperature && p.PeakTemperature > *limit) {
    if (!w) {
      w = TProfileWarning{kind, p.PeakTemperature, *limit, p.PeakPosition, p.PeakPosition, 0, 0};
      for (const screw::TProfileRow& row : p.Rows)
        if (row.Position <= p.PeakPosition) w->Zone = w->EndZone = row.Zone;
    }
    w->Value = std::max(w->Value, p.PeakTemperature);
  }
  if (w) warnings.push_back(*w);
}

}  // namespace

screw::TDiesPressureDrop ProfileDiesDrop(const TStudyDesign& design) {
  const melt::TMelt& m = design.Melt.Melt;
  std::shared_ptr<const melt::TViscosityLaw> law = melt::MakeViscosityLaw(m, design.Inputs[TInput::Viscosity]);
  const bool needsShape = m.Model != melt::TMeltModel::Newtonian;
  std::vector<TProfileDie> dies;
  for (std::size_t i = 0; i < design.Dies.size(); ++i) {
    const TDie& die = design.Dies[i];
    TProfileDie d;
    d.Conductance = Conductance(die, i + 1);  // checks every dimension
    d.Shape = DieShape(die);
    if (!d.Shape && needsShape) d.Shape = PowerLawDie(die, i + 1, m.Model);  // throws
    dies.push_back(d);
  }
  return [law = std::move(law), dies = std::move(dies)](double flow, double temperature) {
    double drop = 0;  // dyn/cm2
    for (const TProfileDie& d : dies)
      drop += d.Shape ? melt::DiePressure(*d.Shape, *law, flow, temperature)
                      : flow * law->Viscosity(0, temperature) / d.Conductance;
    return drop / screw::kDynPerKgf;
  };
}

TProfileResult RunProfile(const TStudyDesign& design, const TProfileCondition& condition, std::size_t points) {
  RequireScrew(design.Inputs);
  melt::ValidateMeltOptions(design.Melt);
  TProfileResult r;
  r.Zones = ProfileZones(design);
  screw::TMarchOptions& options = r.Options;
  options.Factors = design.Profile.Factors;
  options.FlightClearance = design.Melt.FlightClearance;
  options.HeatCapacity = design.Melt.HeatCapacity;
  options.HeatTransfer = design.Profile.HeatTransfer;
  options.InletPressure = design.Profile.InletPressure;
  options.InletTemperature = screw::InletTemperatureOf(design.Melt.Melt);
  options.ProfilePoints = points;

  screw::TFlowCondition flow;
  TProfileFlow mode = condition.Flow;
  if (mode == TProfileFlow::Default) mode = design.Dies.empty() ? TProfileFlow::DischargePressure : TProfileFlow::Dies;
  switch (mode) {
    case TProfileFlow::Output:
      flow = screw::TGivenOutput{condition.Value};
      break;
    case TProfileFlow::Dies:
      if (design.Dies.empty()) throw TStudyError("There is no die at the discharge to meet.");
      flow = screw::TGivenDies{ProfileDiesDrop(design)};
      break;
    case TProfileFlow::DischargePressure:
    case TProfileFlow::Default:
      flow = screw::TGivenDischargePressure{
          condition.Flow == TProfileFlow::Default ? design.Inputs[TInput::PressureDifference] : condition.Value};
      break;
  }

  const std::unique_ptr<screw::TChannelMelt> melt =
      screw::MakeChannelMelt(design.Melt.Melt, design.Inputs[TInput::Viscosity]);
  r.Profile = screw::MarchScrew(screw::ScrewDesignOf(design.Inputs), r.Zones, *melt, options, flow);
  r.Flow = r.Profile.MassFlow / design.Inputs[TInput::Density];
  r.SpecificEnergy = r.Profile.ShaftPower / 1000 / r.Profile.Output;

  LimitWarning(
      r.Profile, TProfileWarningKind::Temperature, design.Profile.TemperatureLimit,
      [](const screw::TProfileRow& row) { return row.Temperature; }, r.Warnings);
  LimitWarning(
      r.Profile, TProfileWarningKind::Pressure, design.Profile.PressureLimit,
      [](const screw::TProfileRow& row) { return row.Pressure; }, r.Warnings);
  std::optional<TProfileWarning> back;
  for (const screw::TProfileRow& row : r.Profile.Rows) {
    if (!row.BackFlow) continue;
    if (!back)
      back = TProfileWarning{TProfileWarningKind::BackFlow, 0, 0, row.Position, row.Position, row.Zone, row.Zone};
    back->End = row.Position;
    back->EndZone = row.Zone;
  }
  if (back) r.Warnings.push_back(*back);
  return r;
}

std::string ScrewErrorText(const screw::TScrewError& error, char sep, const TFigureText& length) {
  const auto number = [sep](double value) { return MessageNumberWith(value, sep); };
  std::string text;
  if (error.Zone()) text += "Zone " + std::to_string(*error.Zone() + 1) + ": ";
  text += error.what();
  if (error.Value()) {
    const bool depth = error.Quantity() == "depth";
    text += " (" + error.Quantity() + " = " +
            (depth && length ? length(melt::TQuantity::Length, *error.Value()) : number(*error.Value())) + ")";
  }
  if (error.Offset()) text += ", at character " + std::to_string(*error.Offset() + 1);
  if (error.Position()) {
    text += ", at " +
            (length ? length(melt::TQuantity::Length, *error.Position()) : number(*error.Position()) + " cm") +
            " along the screw";
  }
  return text + ".";
}

std::string ProfileWarningText(const TProfileWarning& w, const TFigureText& figure) {
  using melt::TQuantity;
  const auto length = [&](double cm) { return figure(TQuantity::Length, cm); };
  std::string where =
      w.Position == w.End ? "at " + length(w.Position) : "from " + length(w.Position) + " to " + length(w.End);
  where += " along the screw (zone" +
           (w.Zone == w.EndZone ? " " + std::to_string(w.Zone + 1)
                                : "s " + std::to_string(w.Zone + 1) + " to " + std::to_string(w.EndZone + 1)) +
           ")";
  const auto limit = [&](const char* what, TQuantity q) {
    return std::string("Warning: ") + what + " reaches " + figure(q, w.Value) + ", above its limit of " +
           figure(q, w.Bound) + ", " + where + ".";
  };
  switch (w.Kind) {
    case TProfileWarningKind::Temperature:
      return limit("the melt temperature", TQuantity::Temperature);
    case TProfileWarningKind::Pressure:
      return limit("the pressure", TQuantity::Pressure);
    case TProfileWarningKind::BackFlow:
      break;
  }
  return "Warning: the melt at the screw root flows back towards the hopper " + where + ".";
}

TProfileFigures ProfileFigures(const TStudyDesign& design) {
  try {
    const TProfileResult r = RunProfile(design, {}, 2);
    return {r.Profile.Output, r.Profile.DischargePressure, r.Profile.DischargeTemperature, r.Profile.PeakTemperature,
            r.Profile.ShaftPower};
  } catch (const screw::TScrewError& e) {
    throw TStudyError(ScrewErrorText(e));
  } catch (const melt::TMeltError& e) {
    throw TStudyError(e.what());
  } catch (const TFloatFault& e) {
    throw TStudyError(e.what());
  }
}

}  // namespace morvane::study
