/*
 * Decides whether a screw is fed with solids that melt along it, and checks the melting and
 * conveying values entered for it. One table ties each melting variable to its names, its quantity
 * and the member that holds its value; the lookups, the decision and the checks loop over that
 * table instead of naming each field. Values entered by the user are kept apart from the
 * material's, and the decision weighs the two differently.
 */
#include "study/MeltingSettings.h"

#include <cmath>

#include "screw/ScrewError.h"

namespace morvane::study {

using melt::TQuantity;
using screw::TMeltingDatum;

// Rows must stay in the order of TMeltingVariable, because MeltingVariableInfo indexes the table
// by the enum's value. The member pointer lets the loops below read a row's value from any
// TMeltingValues. The last row has no datum, since a starting turn is no property of the material,
// and so it gets its own check.
const std::array<TMeltingVariableInfo, kMeltingVariableCount> kMeltingVariables = {{
    {TMeltingVariable::SolidDensity, "solid-density", "--solid-density", TQuantity::Density,
     &TMeltingValues::SolidDensity, "Melting: the solid feed's bulk density", "Solid bulk density", "solid density",
     TMeltingDatum::SolidDensity},
    {TMeltingVariable::SolidTemperature, "solid-temperature", "--solid-temperature", TQuantity::Temperature,
     &TMeltingValues::SolidTemperature, "Melting: the solid feed's temperature", "Feed temperature",
     "solid temperature", TMeltingDatum::SolidTemperature},
    {TMeltingVariable::MeltingPoint, "melting-point", "--melting-point", TQuantity::Temperature,
     &TMeltingValues::MeltingPoint,
     "Melting point: the screw is fed with solids that melt along it (without it, or a material's: fed with "
     "melt)",
     "Melting point", "melting point", TMeltingDatum::MeltingPoint},
    {TMeltingVariable::HeatOfFusion, "heat-of-fusion", "--heat-of-fusion", TQuantity::SpecificEnthalpy,
     &TMeltingValues::HeatOfFusion, "Melting: the heat of fusion (0 for an amorphous polymer)", "Heat of fusion",
     "heat of fusion", TMeltingDatum::HeatOfFusion},
    {TMeltingVariable::SolidHeatCapacity, "solid-heat-capacity", "--solid-heat-capacity", TQuantity::HeatCapacity,
     &TMeltingValues::SolidHeatCapacity, "Melting: the solid's heat capacity", "Solid heat capacity",
     "solid heat capacity", TMeltingDatum::SolidHeatCapacity},
    {TMeltingVariable::MeltConductivity, "melt-conductivity", "--melt-conductivity", TQuantity::Conductivity,
     &TMeltingValues::MeltConductivity, "Melting: the melt's thermal conductivity", "Melt conductivity",
     "melt conductivity", TMeltingDatum::MeltConductivity},
    {TMeltingVariable::MeltDensity, "melt-density", "--melt-density", TQuantity::Density, &TMeltingValues::MeltDensity,
     "Melting: the density of the melt film (default: --density)", "Melt density", "melt density",
     TMeltingDatum::MeltDensity},
    {TMeltingVariable::MeltingStart, "melting-start", "--melting-start", std::nullopt, &TMeltingValues::StartTurn,
     "Melting: the turn (a pure number) from the hopper where melting starts (default: the start of the second zone, "
     "of the "
     "first with one zone)",
     "Melting starts at turn", "melting start", std::nullopt},
}};

const TMeltingVariableInfo& MeltingVariableInfo(TMeltingVariable variable) {
  return kMeltingVariables[static_cast<std::size_t>(variable)];
}

std::optional<TMeltingVariable> MeltingVariableByName(std::string_view name) {
  for (const TMeltingVariableInfo& v : kMeltingVariables)
    if (v.Name == name) return v.Id;
  return std::nullopt;
}

// Looks up the wording used in messages, which is also the field name carried by the error for a
// bad melting start. The pointer is into the static table, so it stays valid; null means no such
// row.
const TMeltingVariableInfo* MeltingVariableNamed(std::string_view named) {
  for (const TMeltingVariableInfo& v : kMeltingVariables)
    if (v.Named == named) return &v;
  return nullptr;
}

std::string_view FeedStateName(TFeedState state) { return state == TFeedState::Pellets ? "pellets" : "melt"; }

// Compares with FeedStateName's own output, so the spellings are kept in one place.
std::optional<TFeedState> FeedStateByName(std::string_view name) {
  for (const TFeedState state : {TFeedState::Melt, TFeedState::Pellets})
    if (FeedStateName(state) == name) return state;
  return std::nullopt;
}

// The first rule that applies wins: an explicit feed state, then an entered melting point. A
// material's melting point alone does not switch melting on; it takes at least one entered melting
// value beside it. With a material that melts at 130 and nothing entered the answer is false;
// entering a heat of fusion of 0 makes it true, since being set counts, not the size.
bool MeltingWanted(const TMeltingSettings& s) {
  if (s.Feed) return *s.Feed == TFeedState::Pellets;
  if (s.Given.MeltingPoint) return true;
  if (!s.Material.MeltingPoint) return false;
  for (const TMeltingVariableInfo& v : kMeltingVariables)
    if ((s.Given.*v.Member).has_value()) return true;
  return false;
}

// Lists, in table order, the entered values that have no effect because the screw is fed with
// melt, such as a heat of fusion with no melting point from either source, or a melting point
// beside an explicit melt feed.
std::vector<TMeltingVariable> UnusedMeltingData(const TMeltingSettings& s) {
  std::vector<TMeltingVariable> unused;
  if (MeltingWanted(s)) return unused;
  for (const TMeltingVariableInfo& v : kMeltingVariables)
    if ((s.Given.*v.Member).has_value()) unused.push_back(v.Id);
  return unused;
}

void ValidateGivenMeltingData(const TMeltingValues& given) {
  for (const TMeltingVariableInfo& v : kMeltingVariables) {
    const std::optional<double> value = given.*v.Member;
    if (!value) continue;
    // Material data have their limits in the screw library; the starting turn is checked here,
    // where 0 passes and -0.5, NaN or infinity is refused.
    if (v.Datum) {
      screw::ValidateMeltingDatum(*v.Datum, *value);
    } else if (!std::isfinite(*value) || *value < 0) {
      screw::TScrewError error(screw::TScrewErrorKind::Input, "Melting must start at a turn from 0 on", v.Named,
                               v.Quantity);
      throw error.WithValue(*value);
    }
  }
}

// Unset values are skipped, and the first bad one throws with its field and value attached. The
// limits differ: a coefficient of 0 is refused for the barrel but accepted for the screw, while
// the throat stress may have either sign as long as it is finite.
void ValidateConveyingValues(const TConveyingValues& v) {
  const auto require = [](bool ok, const char* message, const char* field, std::optional<melt::TQuantity> quantity,
                          double value) {
    if (!ok) throw screw::TScrewError(screw::TScrewErrorKind::Input, message, field, quantity).WithValue(value);
  };
  if (v.FrictionBarrel)
    require(std::isfinite(*v.FrictionBarrel) && *v.FrictionBarrel > 0,
            "The barrel's friction coefficient must be above 0", "friction barrel", std::nullopt, *v.FrictionBarrel);
  if (v.FrictionScrew)
    require(std::isfinite(*v.FrictionScrew) && *v.FrictionScrew >= 0,
            "The screw's friction coefficient must be 0 or more", "friction screw", std::nullopt, *v.FrictionScrew);
  if (v.ThroatStress)
    require(std::isfinite(*v.ThroatStress), "The throat stress must be a finite number", "throat stress",
            melt::TQuantity::Pressure, *v.ThroatStress);
}

}  // namespace morvane::study
