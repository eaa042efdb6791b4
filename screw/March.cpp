/*
 * Runs a screw march for one flow condition and completes the profile it yields, with small
 * conversions between inputs, enumerators and names alongside. MarchScrew builds one march object,
 * then picks a route: a given feed rate runs starved, dies that would take more than the feed
 * section conveys run starved at its capacity, and everything else has its mass flow found first
 * and is then marched flood fed. Each route ends in a march that records rows. The closing steps
 * read those rows and the shaft power, so they come after it.
 */
#include "screw/March.h"

#include <cmath>
#include <numbers>
#include <variant>

#include "model/OutputRate.h"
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
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new enumerator lacks a case.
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
  // Matching goes through FactorSetName, so the two directions cannot disagree; a new set must
  // join this list to be found by name.
  for (const TFactorSet f : {TFactorSet::Report, TFactorSet::Exact, TFactorSet::None}) {
    if (FactorSetName(f) == name) return f;
  }
  return std::nullopt;
}

TScrewProfile MarchScrew(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
                         const TMarchOptions& options, const TFlowCondition& condition) {
  // A named local, so that the span over it stays valid for as long as the march is in use.
  const std::vector<TZone> reportZones = {ReportZone(design.LengthRatio, design.ChannelDepth)};
  const TMarch march(design, zones.empty() ? std::span<const TZone>(reportZones) : zones, melt, options);
  std::size_t marches = 0;
  // Searches take this as their callback: each try polls the stop first and is counted, as is the
  // final march with rows.
  const auto run = [&](double massFlow, bool withRows) {
    options.Stop.ThrowIfRequested();
    ++marches;
    return march.Run(massFlow, withRows);
  };
  const auto starved = [&](double massFlow, double filledFrom, bool withRows) {
    options.Stop.ThrowIfRequested();
    // The two calls take withRows and filledFrom in opposite order; bool and double convert to
    // each other silently, so a swap may still compile.
    ++marches;
    return options.Melting ? march.RunMelting(massFlow, withRows, filledFrom)
                           : march.RunStarved(massFlow, filledFrom, withRows);
  };
  const auto starveFed = [&](const TGivenFeedRate& feed) {
    const march::TStarveFed fed = march::StarveFeed(march, design, options, feed, starved);
    TScrewProfile p = starved(fed.MassFlow, fed.Fill.FilledFrom, true);
    p.Fill = fed.Fill;
    return p;
  };
  TScrewProfile profile;
  const auto* dies = std::get_if<TGivenDies>(&condition);
  if (const auto* feed = std::get_if<TGivenFeedRate>(&condition)) {
    // Loose pellets take no fill without the plug's capacity.
    if (options.Melting && !march.Conveyed())
      throw march::InputError(
          "Starve feeding with pellets needs the feed section's friction coefficients on the barrel and the screw",
          "feed rate", feed->Output, melt::TQuantity::MassFlow);
    profile = starveFed(*feed);
  } else if (dies && march.Conveyed() && dies->PressureDrop &&
             march::DiesTakeMore(design, options, dies->PressureDrop, march::FloodCap(march), run)) {
    // The dies and the melt would take more than the feed section conveys:
    // the screw runs starved at its capacity.
    profile = starveFed(TGivenFeedRate{KgPerHour(march::FloodCap(march) * (1 - 1e-9)), dies->PressureDrop});
    // starveFed has set Fill, so the optional holds a value here. The rate passed in lies a
    // billionth under the cap (20 g/s becomes 19.99999998), so rounding in the conversion to kg/hr
    // does not lift it above the capacity.
    profile.Fill->FeedLimited = true;
  } else {
    try {
      const double massFlow = march::MassFlowFor(march, design, options, condition, run);
      profile = run(massFlow, true);
    } catch (const TScrewError& e) {
      // A given output far below the feed's capacity builds the plug's
      // pressure past any die's.
      if (!std::holds_alternative<TGivenOutput>(condition) || e.Field() != "feed pressure") throw;
      TScrewError refusal(TScrewErrorKind::NoSolution,
                          "This output needs more pressure than any die: the screw runs starve fed; give the dies "
                          "or a discharge pressure",
                          "feed pressure", melt::TQuantity::Pressure);
      // The replacement keeps the value and position of the caught error where it has them.
      if (e.Value()) refusal.WithValue(*e.Value());
      if (e.Position()) refusal.AtPosition(*e.Position());
      throw refusal;
    }
  }
  TakeRowsIntoPeak(profile);
  // Rows can fall between step ends and so hold a lower pressure than any of them. They are in
  // kgf/cm2 and are converted to dyn/cm2 here, 1 becoming about 980681.
  for (const TProfileRow& row : profile.Rows) TakeLowestPressure(row.Pressure * kDynPerKgf, row.Position, profile);
  profile.Marches = marches;
  profile.Torque = march::Finite(DriveTorque(profile.ShaftPower, design.ScrewSpeed), "torque");
  return profile;
}

double DriveTorque(double shaftPower, double screwSpeed) {
  constexpr double kSecondsPerMinute = 60;
  // 370 W at 50 rpm: 0.8333 rev/s is 5.236 rad/s, giving 70.66 N m. The speed must not be 0.
  return shaftPower / (2 * std::numbers::pi * (screwSpeed / kSecondsPerMinute));
}

}  // namespace morvane::screw
