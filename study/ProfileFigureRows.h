#pragma once
// The figures of a profile's summary, one row each: the command line's
// table and --json, the window's summary, the sweep's profile columns and
// the seek's profile targets all loop over this one table, in its order.
//
//   for (const TProfileFigureInfo& f : kProfileFigures)
//     if (!f.Label.empty()) Show(f.Label, f.Get(result), f.QuantityOf(result.TemperatureRise), f.Decimals);
//
// A row without a label is a figure of --json alone (the inlet) or one
// shown beside another (the peak's position, "at 54.00 cm").

#include <array>
#include <cstddef>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "melt/Units.h"
#include "study/ScrewProfile.h"

namespace morvane::study {

struct TProfileFigureInfo {
  TProfileFigure Id;
  // "discharge-temperature": the window's name for its value, and the seek's
  // target where the profile is one.
  std::string_view Name;
  // Where --json keeps it: {"discharge", "temperature"} is
  // doc["discharge"]["temperature"]; an empty group is the document's top.
  std::string_view JsonGroup;
  std::string_view JsonKey;
  // "DischargeTemperature": the sweep's column (the seek's other name for the
  // target); empty: the sweep has no such column.
  std::string_view Column;
  // "Discharge temperature": the window's caption and the table's label; empty: not a line of its own.
  std::string_view Label;
  // "Discharge temp. rise": the table's label when the profile states no temperature.
  std::string_view RiseLabel;
  melt::TQuantity Quantity;  // a temperature is a rise above the inlet (a difference) without a stated temperature
  int Decimals;              // in the report's units (melt::ShownDecimals for others)
  // The figure in the report's units; none when the profile has none (the
  // specific energy without output).
  std::optional<double> (*Get)(const TProfileResult& result);
  // Whether the profile has the figure at all; none: every profile has it.
  // A figure a profile lacks is no line of its table or summary and no key
  // of its --json (a melt-fed profile has no feed section).
  bool (*Present)(const TProfileResult& result) = nullptr;
  // A figure of no quantity of the unit systems (an angle): its unit, the
  // same in every system, and the shown value per value of Get ("deg",
  // 180/pi for an angle Get gives in rad). Empty: Quantity's units.
  std::string_view Unit = {};
  double Scale = 1;

  constexpr bool PresentIn(const TProfileResult& result) const { return Present == nullptr || Present(result); }
  // The quantity whose units convert it; none for a figure with a Unit of its own.
  constexpr std::optional<melt::TQuantity> UnitQuantity() const {
    return Unit.empty() ? std::optional<melt::TQuantity>(Quantity) : std::nullopt;
  }
  // The figure shown in `units`, and its decimals there.
  double ShownIn(melt::TUnitSystem units, double value, bool rise = false) const {
    return Unit.empty() ? melt::FromLegacy(QuantityOf(rise), units, value) : value * Scale;
  }
  int DecimalsIn(melt::TUnitSystem units, bool rise = false) const {
    return Unit.empty() ? melt::ShownDecimals(QuantityOf(rise), units, Decimals) : Decimals;
  }
  // Where --json keeps it, as a JSON pointer: "/discharge/temperature",
  // "/feed/power/shaft" (a group may hold a subgroup: "feed/power").
  std::string JsonPointer() const {
    std::string pointer;
    if (!JsonGroup.empty()) pointer.append("/").append(JsonGroup);
    return pointer.append("/").append(JsonKey);
  }

  // The quantity shown: a temperature is a difference for a profile of rises.
  constexpr melt::TQuantity QuantityOf(bool rise) const {
    return rise && Quantity == melt::TQuantity::Temperature ? melt::TQuantity::TemperatureDifference : Quantity;
  }
  constexpr std::string_view LabelOf(bool rise) const { return rise && !RiseLabel.empty() ? RiseLabel : Label; }
};

// The feed section's plug is modelled in the profile.
constexpr bool FeedModelled(const TProfileResult& r) { return r.Profile.Feed.has_value(); }

// A row of the feed section's figures: `of` reads it from the plug's
// figures (in the report's units); present where the plug is modelled.
// The angle has a unit of its own (`unit`, `scale`); the rest Quantity's.
template <typename TOf>
constexpr TProfileFigureInfo FeedFigure(TProfileFigure id, std::string_view name, std::string_view group,
                                        std::string_view key, std::string_view column, std::string_view label,
                                        melt::TQuantity quantity, int decimals, TOf, std::string_view unit = {},
                                        double scale = 1) {
  static_assert(std::is_empty_v<TOf>, "a capture-less lambda");
  return TProfileFigureInfo{id,
                            name,
                            group,
                            key,
                            column,
                            label,
                            "",
                            quantity,
                            decimals,
                            [](const TProfileResult& r) -> std::optional<double> {
                              if (!r.Profile.Feed) return std::nullopt;
                              return TOf{}(*r.Profile.Feed);
                            },
                            &FeedModelled,
                            unit,
                            scale};
}

// In the order of TProfileFigure: the order of --json, and of the table and
// the window for the rows with a label.
inline constexpr std::array<TProfileFigureInfo, kProfileFigureCount> kProfileFigures = {{
    {TProfileFigure::Output, "output", "", "output", "ProfileOutput", "Output", "", melt::TQuantity::MassFlow, 3,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Output; }},
    {TProfileFigure::Flow, "flow", "", "flow", "", "Flow", "", melt::TQuantity::VolumetricFlow, 4,
     [](const TProfileResult& r) -> std::optional<double> { return r.Flow; }},
    {TProfileFigure::InletPressure, "inlet-pressure", "inlet", "pressure", "", "", "", melt::TQuantity::Pressure, 3,
     [](const TProfileResult& r) -> std::optional<double> { return r.Options.InletPressure; }},
    {TProfileFigure::InletTemperature, "inlet-temperature", "inlet", "temperature", "", "", "",
     melt::TQuantity::Temperature, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Options.InletTemperature; }},
    {TProfileFigure::DischargePressure, "discharge-pressure", "discharge", "pressure", "DischargePressure",
     "Discharge pressure", "", melt::TQuantity::Pressure, 3,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.DischargePressure; }},
    {TProfileFigure::DischargeTemperature, "discharge-temperature", "discharge", "temperature", "DischargeTemperature",
     "Discharge temperature", "Discharge temp. rise", melt::TQuantity::Temperature, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.DischargeTemperature; }},
    {TProfileFigure::PeakTemperature, "peak-temperature", "peak_temperature", "value", "PeakTemperature",
     "Peak temperature", "Peak temp. rise", melt::TQuantity::Temperature, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.PeakTemperature; }},
    {TProfileFigure::PeakPosition, "peak-position", "peak_temperature", "position", "", "", "", melt::TQuantity::Length,
     2, [](const TProfileResult& r) -> std::optional<double> { return r.Profile.PeakPosition; }},
    {TProfileFigure::ShaftPower, "shaft-power", "power", "shaft", "ProfileShaftPower", "Shaft power", "",
     melt::TQuantity::Power, 2, [](const TProfileResult& r) -> std::optional<double> { return r.Profile.ShaftPower; }},
    {TProfileFigure::Dissipation, "dissipation", "power", "dissipation", "", "Dissipation", "", melt::TQuantity::Power,
     2, [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Dissipation; }},
    {TProfileFigure::PressureWork, "pressure-work", "power", "pressure_work", "", "Pressure work", "",
     melt::TQuantity::Power, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.PressureWork; }},
    {TProfileFigure::BarrelHeat, "barrel-heat", "power", "barrel_heat", "", "Barrel heat", "", melt::TQuantity::Power,
     2, [](const TProfileResult& r) -> std::optional<double> { return r.Profile.BarrelHeat; }},
    // No output, no energy per kilogram.
    {TProfileFigure::SpecificEnergy, "specific-energy", "", "specific_energy", "", "Specific energy", "",
     melt::TQuantity::SpecificEnergy, 5,
     [](const TProfileResult& r)
         -> std::optional<
             double> { return r.Profile.Output > 0 ? std::optional<double>(r.SpecificEnergy) : std::nullopt; }},
    {TProfileFigure::ResidenceTime, "residence-time", "", "residence_time", "", "Residence time", "",
     melt::TQuantity::Time, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.ResidenceTime; }},
    {TProfileFigure::Torque, "torque", "drive", "torque", "", "Torque", "", melt::TQuantity::Torque, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Torque; }},
    // What the shaft power covers, part by part.
    {TProfileFigure::FeedFrictionPower, "feed-friction-power", "power", "feed_friction", "", "Shaft: feed friction", "",
     melt::TQuantity::Power, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Power.FeedFriction; }},
    {TProfileFigure::MeltingPower, "melting-power", "power", "melting", "", "Shaft: melting zone", "",
     melt::TQuantity::Power, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Power.Melting; }},
    {TProfileFigure::ChannelPower, "channel-power", "power", "channel", "", "Shaft: melt channel", "",
     melt::TQuantity::Power, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Power.Channel; }},
    {TProfileFigure::ClearancePower, "clearance-power", "power", "clearance", "", "Shaft: flight clearance", "",
     melt::TQuantity::Power, 2,
     [](const TProfileResult& r) -> std::optional<double> { return r.Profile.Power.Clearance; }},
    // The feed section's plug: figures of a profile fed with pellets whose
    // friction coefficients model it (TScrewProfile::Feed), in its block of
    // the table and the summary and in --json's "feed".
    FeedFigure(
        TProfileFigure::FeedConveyingAngle, "feed-conveying-angle", "feed", "conveying_angle", "FeedConveyingAngle",
        "Feed conveying angle", melt::TQuantity::Length /* unused: its Unit */, 3,
        [](const screw::TScrewProfile::TFeed& f) { return f.ConveyingAngle; }, "deg", 180 / std::numbers::pi),
    FeedFigure(TProfileFigure::FeedCapacity, "feed-capacity", "feed", "capacity", "FeedCapacity", "Feed capacity",
               melt::TQuantity::MassFlow, 3, [](const screw::TScrewProfile::TFeed& f) { return f.Capacity; }),
    FeedFigure(TProfileFigure::FeedCapacityAt, "feed-capacity-at", "feed", "capacity_at", "", "",
               melt::TQuantity::Length, 2, [](const screw::TScrewProfile::TFeed& f) { return f.CapacityAt; }),
    FeedFigure(TProfileFigure::FeedStartPressure, "feed-start-pressure", "feed", "start_pressure", "", "",
               melt::TQuantity::Pressure, 3, [](const screw::TScrewProfile::TFeed& f) { return f.StartPressure; }),
    FeedFigure(TProfileFigure::FeedEndPressure, "feed-end-pressure", "feed", "end_pressure", "FeedEndPressure",
               "Feed end pressure", melt::TQuantity::Pressure, 3,
               [](const screw::TScrewProfile::TFeed& f) { return f.EndPressure; }),
    FeedFigure(TProfileFigure::FeedDelayStart, "feed-delay-start", "feed", "delay_start", "", "",
               melt::TQuantity::Length, 2, [](const screw::TScrewProfile::TFeed& f) { return f.DelayStart; }),
    FeedFigure(TProfileFigure::FeedEnd, "feed-end", "feed", "end", "FeedEnd", "Feed section ends",
               melt::TQuantity::Length, 2, [](const screw::TScrewProfile::TFeed& f) { return f.End; }),
    FeedFigure(TProfileFigure::FeedShaftPower, "feed-shaft-power", "feed/power", "shaft", "", "Feed shaft power",
               melt::TQuantity::Power, 2, [](const screw::TScrewProfile::TFeed& f) { return f.ShaftPower; }),
    FeedFigure(TProfileFigure::FeedFriction, "feed-friction", "feed/power", "friction", "FeedFriction", "Feed friction",
               melt::TQuantity::Power, 2, [](const screw::TScrewProfile::TFeed& f) { return f.Friction(); }),
    FeedFigure(TProfileFigure::FeedBarrelFriction, "feed-barrel-friction", "feed/power", "barrel_friction", "", "",
               melt::TQuantity::Power, 2, [](const screw::TScrewProfile::TFeed& f) { return f.BarrelFriction; }),
    FeedFigure(TProfileFigure::FeedScrewFriction, "feed-screw-friction", "feed/power", "screw_friction", "", "",
               melt::TQuantity::Power, 2, [](const screw::TScrewProfile::TFeed& f) { return f.ScrewFriction; }),
    FeedFigure(TProfileFigure::FeedPressureWork, "feed-pressure-work", "feed/power", "pressure_work", "", "",
               melt::TQuantity::Power, 2, [](const screw::TScrewProfile::TFeed& f) { return f.PressureWork; }),
}};

constexpr const TProfileFigureInfo& ProfileFigureInfo(TProfileFigure figure) {
  return kProfileFigures[static_cast<std::size_t>(figure)];
}

// The figures with a sweep column, in the sweep's order.
inline constexpr std::array<TProfileFigure, 5> kProfileColumns = {
    TProfileFigure::Output, TProfileFigure::DischargePressure, TProfileFigure::DischargeTemperature,
    TProfileFigure::PeakTemperature, TProfileFigure::ShaftPower};

// The sweep's feed columns, after the melting ones, for a screw whose feed
// section's plug is modelled: the feed figures with a column, in their order.
inline constexpr std::array<TProfileFigure, 5> kFeedColumns = {
    TProfileFigure::FeedConveyingAngle, TProfileFigure::FeedCapacity, TProfileFigure::FeedEndPressure,
    TProfileFigure::FeedEnd, TProfileFigure::FeedFriction};

// The sweep's melting columns, after the profile's, for a screw that melts.
struct TMeltingColumnInfo {
  std::string_view Column;                  // "MeltingLength"
  std::optional<melt::TQuantity> Quantity;  // none: turns or a pure number
  std::optional<double> (*Get)(const TProfileFigures& figures);
};

inline constexpr std::array<TMeltingColumnInfo, 3> kMeltingColumns = {{
    {"MeltingLength", std::nullopt, [](const TProfileFigures& f) -> std::optional<double> { return f.MeltingLength; }},
    {"MeltingCompleteAt", melt::TQuantity::Length,
     [](const TProfileFigures& f) -> std::optional<double> { return f.MeltingCompleteAt; }},
    {"SolidFractionAtDischarge", std::nullopt,
     [](const TProfileFigures& f) -> std::optional<double> { return f.SolidFractionAtDischarge; }},
}};

// The columns of a profile's rows, one row each: the command line's table,
// its --json rows and --output lines, the one CSV writer (ProfileCsvHeader,
// ProfileCsvRow) and the window's charts and CSV all loop over this table.
enum class TProfileRowColumn {
  Position,
  Turn,
  Zone,
  Depth,
  Pressure,
  Temperature,
  ShearRate,
  Viscosity,
  SolidFraction,
  MeltingRate,
  FillFactor,
};
inline constexpr std::size_t kProfileRowColumnCount = 11;

struct TProfileRowColumnInfo {
  TProfileRowColumn Id;
  // "shear_rate": the key of --json rows, and the CSV column's name before
  // its unit (melt::ColumnName: "shear_rate_1_s" where the system names one).
  std::string_view Key;
  std::string_view RiseKey;  // "temperature_rise": the key where the profile states no temperature
  std::string_view Label;    // "shear rate": the table's heading
  std::string_view RiseLabel;
  // The quantity of the value, for its units; none for turns, the zone, the
  // bed's share of the width and the melting rate, shown as they are.
  std::optional<melt::TQuantity> Quantity;
  std::string_view Unit;  // the table's unit for a column without a quantity: "X/W"; empty: none
  int Decimals;           // in the report's units (melt::ShownDecimals for others)
  std::size_t Width;      // the table's column, in characters
  int Field;              // the number's field within it
  bool Count;             // a whole number (the zone, counted from 1)
  bool Melting;           // a column only of a profile that melts
  bool Fill;              // a column only of a starve-fed profile
  // The value in the report's units; none where the row has none (no
  // viscosity where the channel holds solids alone).
  std::optional<double> (*Get)(const screw::TProfileRow& row);

  // The quantity shown: a temperature is a difference for a profile of rises.
  constexpr std::optional<melt::TQuantity> QuantityOf(bool rise) const {
    return rise && Quantity == melt::TQuantity::Temperature ? std::optional(melt::TQuantity::TemperatureDifference)
                                                            : Quantity;
  }
  constexpr std::string_view KeyOf(bool rise) const { return rise && !RiseKey.empty() ? RiseKey : Key; }
  constexpr std::string_view LabelOf(bool rise) const { return rise && !RiseLabel.empty() ? RiseLabel : Label; }
  // Whether a profile has the column: one that melts, one starve fed.
  constexpr bool ShownFor(bool melting, bool starved) const { return (!Melting || melting) && (!Fill || starved); }
  // "pressure_bar": the CSV's column in `units`.
  std::string CsvColumn(melt::TUnitSystem units, bool rise) const {
    return melt::ColumnName(KeyOf(rise), QuantityOf(rise), units);
  }
};

// In the order of TProfileRowColumn: the order of --json rows and of the CSV.
inline constexpr std::array<TProfileRowColumnInfo, kProfileRowColumnCount> kProfileRowColumns = {{
    {TProfileRowColumn::Position, "position", "", "position", "", melt::TQuantity::Length, "", 3, 14, 12, false, false,
     false, [](const screw::TProfileRow& r) -> std::optional<double> { return r.Position; }},
    {TProfileRowColumn::Turn, "turn", "", "turn", "", std::nullopt, "", 3, 9, 8, false, false, false,
     [](const screw::TProfileRow& r) -> std::optional<double> { return r.Turn; }},
    {TProfileRowColumn::Zone, "zone", "", "zone", "", std::nullopt, "", 0, 6, 0, true, false, false,
     [](const screw::TProfileRow& r) -> std::optional<double> { return static_cast<double>(r.Zone + 1); }},
    {TProfileRowColumn::Depth, "depth", "", "depth", "", melt::TQuantity::Length, "", 4, 14, 12, false, false, false,
     [](const screw::TProfileRow& r) -> std::optional<double> { return r.Depth; }},
    {TProfileRowColumn::Pressure, "pressure", "", "pressure", "", melt::TQuantity::Pressure, "", 3, 14, 12, false,
     false, false, [](const screw::TProfileRow& r) -> std::optional<double> { return r.Pressure; }},
    {TProfileRowColumn::Temperature, "temperature", "temperature_rise", "temperature", "temp. rise",
     melt::TQuantity::Temperature, "", 2, 14, 12, false, false, false,
     [](const screw::TProfileRow& r) -> std::optional<double> { return r.Temperature; }},
    {TProfileRowColumn::ShearRate, "shear_rate", "", "shear rate", "", melt::TQuantity::ShearRate, "", 2, 14, 12, false,
     false, false, [](const screw::TProfileRow& r) -> std::optional<double> { return r.ShearRate; }},
    // Solids alone have no melt viscosity.
    {TProfileRowColumn::Viscosity, "viscosity", "", "viscosity", "", melt::TQuantity::Viscosity, "", 1, 14, 12, false,
     false, false,
     [](const screw::TProfileRow& r)
         -> std::optional<double> { return r.HasMelt ? std::optional<double>(r.Viscosity) : std::nullopt; }},
    {TProfileRowColumn::SolidFraction, "solid_fraction", "", "solids", "", std::nullopt, "X/W", 4, 10, 9, false, true,
     false, [](const screw::TProfileRow& r) -> std::optional<double> { return r.SolidFraction; }},
    {TProfileRowColumn::MeltingRate, "melting_rate", "", "melting rate", "", std::nullopt, "g/(cm s)", 5, 14, 12, false,
     true, false, [](const screw::TProfileRow& r) -> std::optional<double> { return r.MeltingRate; }},
    {TProfileRowColumn::FillFactor, "fill_factor", "", "fill", "", std::nullopt, "f", 4, 10, 9, false, false, true,
     [](const screw::TProfileRow& r) -> std::optional<double> { return r.FillFactor; }},
}};

constexpr const TProfileRowColumnInfo& ProfileRowColumnInfo(TProfileRowColumn column) {
  return kProfileRowColumns[static_cast<std::size_t>(column)];
}

// The command line's table puts the turn and the zone first.
inline constexpr std::array<TProfileRowColumn, kProfileRowColumnCount> kProfileTableColumns = {
    TProfileRowColumn::Turn,        TProfileRowColumn::Zone,      TProfileRowColumn::Position,
    TProfileRowColumn::Depth,       TProfileRowColumn::Pressure,  TProfileRowColumn::Temperature,
    TProfileRowColumn::ShearRate,   TProfileRowColumn::Viscosity, TProfileRowColumn::SolidFraction,
    TProfileRowColumn::MeltingRate, TProfileRowColumn::FillFactor};

}  // namespace morvane::study
