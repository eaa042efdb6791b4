#include "screw/March.h"

#include <cmath>
#include <numbers>
#include <variant>

#include "screw/FlowSolve.h"
#include "screw/MarchCore.h"

namespace morvane::screw {

using march::TakeLowestPressure;
using march::TakeRowsIntoPeak;
using march::TMarch;

TScrewDesign ScrewDesignOf(const TInputValues& inputs) {
  return TScrewDesign{.BarrelDiameter = inputs[TInput::BarrelDiameter],
                      .ScrewPitch = inputs[TInput::ScrewPitch],
                      .FlightWidth = inputs[TInput::FlightWidth],
                      .ScrewSpeed = inputs[TInput::ScrewSpeed],
                      .Density = inputs[TInput::Density],
                      .ChannelDepth = inputs[TInput::ChannelDepth],
                      .LengthRatio = inputs[TInput::LengthRatio]};
}

std::vector<TZone> DefaultZones(const TInputValues& inputs) {
  return {ReportZone(inputs[TInput::LengthRatio], inputs[TInput::ChannelDepth])};
}

std::string_view FactorSetName(TFactorSet factors) {
  switch (factors) {
    case TFactorSet::Report:
      return "report";
    case TFactorSet::Exact:
      return "exact";
    case TFactorSet::None:
      return "none";
  }
  return "report";
}

std::string_view RowPhaseName(TProfileRow::TPhase phase) {
  switch (phase) {
    case TProfileRow::TPhase::Solids:
      return "solids";
    case TProfileRow::TPhase::Melting:
      return "melting";
    case TProfileRow::TPhase::Melt:
      return "melt";
  }
  return "melt";
}

std::optional<TFactorSet> FactorSetByName(std::string_view name) {
  for (const TFactorSet f : {TFactorSet::Report, TFactorSet::Exact, TFactorSet::None}) {
    if (FactorSetName(f) == name) return f;
  }
  return std::nullopt;
}

TScrewProfile MarchScrew(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
                         const TMarchOptions& options, const TFlowCondition& condition) {
  const std::vector<TZone> reportZones = {ReportZone(design.LengthRatio, design.ChannelDepth)};
  const TMarch march(design, zones.empty() ? std::span<const TZone>(reportZones) : zones, melt, options);
  std::size_t marches = 0;
  const auto run = [&](double massFlow, bool withRows) {
    options.Stop.ThrowIfRequested();
    ++marches;
    return march.Run(massFlow, withRows);
  };
  TScrewProfile profile;
  if (const auto* feed = std::get_if<TGivenFeedRate>(&condition)) {
    // The pellets' plug forming where the channel fills is the feed
    // section's; a screw fed with melt runs starved here.
    if (options.Melting)
      throw march::InputError("Starve feeding is modelled for a screw fed with melt, not with solids", "feed rate",
                              feed->Output, melt::TQuantity::MassFlow);
    const auto starved = [&](double massFlow, double filledFrom, bool withRows) {
      options.Stop.ThrowIfRequested();
      ++marches;
      return march.RunStarved(massFlow, filledFrom, withRows);
    };
    const march::TStarveFed fed = march::StarveFeed(march, design, options, *feed, starved);
    profile = starved(fed.MassFlow, fed.Fill.FilledFrom, true);
    profile.Fill = fed.Fill;
  } else {
    const double massFlow = march::MassFlowFor(march, design, options, condition, run);
    profile = run(massFlow, true);
  }
  TakeRowsIntoPeak(profile);
  for (const TProfileRow& row : profile.Rows) TakeLowestPressure(row.Pressure * kDynPerKgf, row.Position, profile);
  profile.Marches = marches;
  profile.Torque = march::Finite(DriveTorque(profile.ShaftPower, design.ScrewSpeed), "torque");
  return profile;
}

double DriveTorque(double shaftPower, double screwSpeed) {
  constexpr double kSecondsPerMinute = 60;
  return shaftPower / (2 * std::numbers::pi * (screwSpeed / kSecondsPerMinute));
}

}  // namespace morvane::screw
