#pragma once
// The data melting takes, one row each: what the command line sets (in the
// --units system), a sweep varies and a seek solves for, and the profile
// window shows. Each front end iterates over this table.
//
//   TMeltingSettings s;
//   s.Given.*MeltingVariableInfo(TMeltingVariable::MeltingPoint).Member = 115;   // MeltingWanted(s)
//   for (const TMeltingVariableInfo& v : kMeltingVariables) std::cout << v.Option << '\n';   // "--solid-density", ...
//
// Values are held in the report's units (g/cm3, degC, J/g, J/(g K),
// W/(m K)); the melting start in turns from the hopper.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "melt/Units.h"
#include "screw/Melting.h"
#include "screw/SolidsConveying.h"

namespace morvane::study {

// The values, each none when left out.
struct TMeltingValues {
  std::optional<double> SolidDensity;       // the feed's bulk density, g/cm3
  std::optional<double> SolidTemperature;   // the feed's, degC
  std::optional<double> MeltingPoint;       // degC
  std::optional<double> HeatOfFusion;       // J/g
  std::optional<double> SolidHeatCapacity;  // J/(g K)
  std::optional<double> MeltConductivity;   // W/(m K)
  std::optional<double> MeltDensity;        // g/cm3
  std::optional<double> StartTurn;          // turns from the hopper

  bool operator==(const TMeltingValues&) const = default;
};

// The feed: melt (the screw is fed with melt, whatever melting data are
// given) or pellets (solids that melt along the screw, which need the
// melting data).
enum class TFeedState { Melt, Pellets };
// "melt", "pellets".
std::string_view FeedStateName(TFeedState state);
std::optional<TFeedState> FeedStateByName(std::string_view name);

// The feed section's plug: modelled when both friction coefficients are
// given and the screw is fed with pellets; the throat stress defaults to
// screw::kDefaultThroatStress.
struct TConveyingValues {
  std::optional<double> FrictionBarrel;  // f_b
  std::optional<double> FrictionScrew;   // f_s
  std::optional<double> ThroatStress;    // kgf/cm2

  bool Any() const { return FrictionBarrel || FrictionScrew || ThroatStress; }
  bool operator==(const TConveyingValues&) const = default;
};

// What was given, and what a library material holds, each given value over
// the material's. Melting is computed when a melting point is given, or when
// the material has one and some melting value is given: a grade's data alone
// leaves its profile fed with melt, as before. The melt density defaults to
// the design's density, the start to the start of the second zone (the
// first with one zone).
struct TMeltingSettings {
  TMeltingValues Given;
  TMeltingValues Material;

  // The feed: none, the melting data decide as above; melt or pellets
  // decide themselves. The plug's friction, with pellets.
  std::optional<TFeedState> Feed;
  TConveyingValues Conveying;

  // The value in effect: the given one, else the material's.
  std::optional<double> Value(std::optional<double> TMeltingValues::*member) const {
    return (Given.*member).has_value() ? Given.*member : Material.*member;
  }
  bool operator==(const TMeltingSettings&) const = default;
};

enum class TMeltingVariable {
  SolidDensity,
  SolidTemperature,
  MeltingPoint,
  HeatOfFusion,
  SolidHeatCapacity,
  MeltConductivity,
  MeltDensity,
  MeltingStart,
};
inline constexpr std::size_t kMeltingVariableCount = 8;

struct TMeltingVariableInfo {
  TMeltingVariable Id;
  std::string_view Name;    // "solid-density": a study's variable
  std::string_view Option;  // "--solid-density"
  // The kind of quantity for entering and showing it; none for the turns.
  std::optional<melt::TQuantity> Quantity;
  std::optional<double> TMeltingValues::*Member;
  std::string_view Help;     // the command line's, before its quantity and units (melt::QuantityUnitsText)
  std::string_view Caption;  // a window's, before the unit
  std::string_view Named;    // as the march's errors name it: "solid density"
  // The march's rule for the value alone; none for the turns (the march
  // checks them against the screw's length).
  std::optional<screw::TMeltingDatum> Datum;
};

extern const std::array<TMeltingVariableInfo, kMeltingVariableCount> kMeltingVariables;

const TMeltingVariableInfo& MeltingVariableInfo(TMeltingVariable variable);
std::optional<TMeltingVariable> MeltingVariableByName(std::string_view name);
// The row whose Named is `named` (an error's quantity), or none.
const TMeltingVariableInfo* MeltingVariableNamed(std::string_view named);

// Whether the settings make the profile melt: the feed set to pellets; not
// set, a melting point given, or a material's with some other melting value
// given.
bool MeltingWanted(const TMeltingSettings& settings);

// The values given that the profile does not use, in the table's order:
// every one given when the settings do not make it melt (MeltingWanted).
std::vector<TMeltingVariable> UnusedMeltingData(const TMeltingSettings& settings);

// Checks each value given, used or not, by its datum's rule
// (screw::ValidateMeltingDatum); a melting start finite and 0 or more.
// Throws screw::TScrewError (kind Input) naming the first that breaks it.
void ValidateGivenMeltingData(const TMeltingValues& given);
// The same for the plug's values: the barrel's friction above 0, the
// screw's 0 or more, the throat stress finite ("friction barrel",
// "friction screw", "throat stress").
void ValidateConveyingValues(const TConveyingValues& values);

}  // namespace morvane::study
