/*
 * Turns the name of a study variable into a TVariable and back, and reads, writes and gives the
 * unit of the value it selects in a TStudyDesign. ParseVariable sets Kind and the selector fields
 * that go with it; the functions that take a TVariable branch on Kind and read those fields.
 * Parsing sees the text alone, so whether a design has the die, zone, dimension or melt model is
 * checked later, in GetVariable and SetVariable, which throw TStudyError. Names count dies and
 * zones from 1, the fields from 0. The NoScrew functions sort out inputs that describe no screw
 * and carry them in TNoScrewError.
 */
#include "study/StudyDesign.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <utility>

#include "screw/March.h"
#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

constexpr std::string_view kDiePrefix = "die";

// A melt option belongs to some melt models only (the flow index and
// consistency to a power-law melt): varying it for another would change
// nothing, silently.
void RequireModel(const TStudyDesign& design, TMeltVariable variable) {
  // Called before both reading and writing a melt option, so that neither goes through for a model
  // that ignores it.
  const melt::TMeltVariableInfo& info = melt::MeltVariableInfo(variable);
  if (melt::UsesVariable(info, design.Melt.Melt.Model)) return;
  const std::string model(melt::MeltModelName(melt::OwnerModel(info)));
  const std::string owners = melt::OwnerModelNames(info);
  // When the list of owners differs from the one owner's name, several models use the option, so
  // the message cannot name a single --melt value and asks for one of the list.
  if (owners != model)
    throw TStudyError("The " + std::string(info.Name) + " belongs to a " + owners +
                      " melt: choose one of them (--melt).");
  throw TStudyError("The " + std::string(info.Name) + " belongs to a " + model + " melt: choose the " + model +
                    " melt model (--melt " + model + ").");
}

// Joins the option names in the order of kInputFields, so the unknown-variable message follows
// that table without a second list to keep up.
std::string InputNames() {
  std::string names;
  for (const TInputField& field : kInputFields) {
    if (!names.empty()) names += ", ";
    names += field.OptionName;
  }
  return names;
}

// The die a variable names, after checking that the design has it and that
// the dimension belongs to its kind.
const TDie& DieOf(const TStudyDesign& design, const TVariable& variable) {
  // VariableName works from the variable alone, so the name can be built before Die is known to be
  // in range.
  const std::string name = VariableName(variable);
  // Die counts from 0: "die3.length" has Die 2, and with two dies 2 >= 2 holds, so the message
  // says there is no die 3 and that the design has 2 dies.
  if (variable.Die >= design.Dies.size())
    throw TStudyError("There is no die " + std::to_string(variable.Die + 1) + " for " + name + ": the design has " +
                      (design.Dies.empty()
                           ? std::string("no die")
                           : std::to_string(design.Dies.size()) + (design.Dies.size() == 1 ? " die" : " dies")) +
                      ".");
  const TDie& die = design.Dies[variable.Die];
  const std::vector<TDieDimension> dimensions = DimensionsOf(die.Kind);
  // ParseVariable accepts a dimension known to some kind of die; only here is it matched with the
  // kind of the die the design really has, and the message lists the ones that would do.
  if (std::find(dimensions.begin(), dimensions.end(), variable.Dimension) == dimensions.end()) {
    std::string list;
    for (const TDieDimension d : dimensions)
      list += std::string(list.empty() ? "" : ", ") + std::string(DimensionName(d));
    throw TStudyError("There is no " + std::string(DimensionName(variable.Dimension)) + " in die " +
                      std::to_string(variable.Die + 1) + " (" + std::string(DieKindName(die.Kind)) + ") for " + name +
                      ": its dimensions are " + list + ".");
  }
  // The reference points into design.Dies, so it must not be kept across a change to that vector.
  return die;
}

constexpr std::string_view kZonePrefix = "zone";

// One row of a name table. Value holds an enumerator as an int, so that the zone and profile
// tables share ByName and NameOf; callers cast it back to the enum that belongs to the table they
// passed.
struct TNamed {
  std::string_view Name;
  int Value;
};
// A new TZoneField needs a row here, as NameOf would otherwise print it under the first row's
// name, "turns". ParseVariable's messages spell these names out by hand and need the same
// addition.
constexpr std::array<TNamed, 5> kZoneFields = {{
    {"turns", static_cast<int>(TZoneField::Turns)},
    {"depth", static_cast<int>(TZoneField::Depth)},
    {"start-depth", static_cast<int>(TZoneField::StartDepth)},
    {"end-depth", static_cast<int>(TZoneField::EndDepth)},
    {"barrel", static_cast<int>(TZoneField::Barrel)},
}};
// These names are looked up whole, with no prefix or number, after the inputs and the melt
// options, so a new one must not repeat a name from those.
constexpr std::array<TNamed, 6> kProfileVariables = {{
    {"barrel-temperature", static_cast<int>(TProfileVariable::BarrelTemperature)},
    {"heat-transfer", static_cast<int>(TProfileVariable::HeatTransfer)},
    {"inlet-pressure", static_cast<int>(TProfileVariable::InletPressure)},
    {"friction-barrel", static_cast<int>(TProfileVariable::FrictionBarrel)},
    {"friction-screw", static_cast<int>(TProfileVariable::FrictionScrew)},
    {"throat-stress", static_cast<int>(TProfileVariable::ThroatStress)},
}};

template <std::size_t N>
std::optional<int> ByName(const std::array<TNamed, N>& table, std::string_view name) {
  // The match is exact, case included; no row gives an empty result, which lets ParseVariable go
  // on to the next family of names.
  for (const TNamed& entry : table)
    if (entry.Name == name) return entry.Value;
  return std::nullopt;
}

template <std::size_t N>
std::string_view NameOf(const std::array<TNamed, N>& table, int value) {
  for (const TNamed& entry : table)
    if (entry.Value == value) return entry.Name;
  // Reached only for a value without a row; the first name is returned so that there is always a
  // string to show.
  return table.front().Name;
}

// The number in "die2.length" or "zone3.depth": counted from 1, no leading 0.
std::optional<std::size_t> IndexAfter(std::string_view name, std::string_view prefix) {
  // Expects a name that starts with the prefix. For "zone3.depth" the dot is at 5 and the prefix
  // is 4 long, so the number is the 1 character at position 4, "3".
  const std::size_t dot = name.find('.');
  // A dot inside the prefix would make the unsigned length dot - prefix.size() wrap round to a
  // huge count.
  if (dot == std::string_view::npos || dot < prefix.size()) return std::nullopt;
  const std::string_view number = name.substr(prefix.size(), dot - prefix.size());
  std::size_t index = 0;
  // from_chars skips no spaces and takes no plus sign, and reports a number too large for size_t
  // through ec.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
  // The test on end refuses trailing text such as "2x". Refusing a leading 0 rules out both "0"
  // and "03", so the index is at least 1, the caller's index - 1 cannot wrap, and each number has
  // one spelling.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || number.front() == '0')
    return std::nullopt;
  return index;
}

// The zones of the design's screw: its own, or the report's one zone.
std::vector<screw::TZone> ZonesOf(const TStudyDesign& design) {
  // Returns a copy: changing it leaves the design as it was, which is why SetZoneValue stores the
  // default zones in the design before it edits one.
  return design.Profile.Zones.empty() ? screw::DefaultZones(design.Inputs) : design.Profile.Zones;
}

void RequireZone(std::size_t zone, std::size_t count, const TVariable& variable) {
  // Zone counts from 0, so "zone2.turns" has Zone 1 and needs a count of at least 2.
  if (zone < count) return;
  throw TStudyError("There is no zone " + std::to_string(zone + 1) + " for " + VariableName(variable) +
                    ": the screw has " + std::to_string(count) + (count == 1 ? " zone" : " zones") +
                    ", counted from 1 at the hopper.");
}

double ZoneValue(const TStudyDesign& design, const TVariable& variable) {
  // Reading the default zones does not store them, so a design without zones still has none
  // afterwards and they keep following its inputs.
  const std::vector<screw::TZone> zones = ZonesOf(design);
  RequireZone(variable.Zone, zones.size(), variable);
  const screw::TZone& zone = zones[variable.Zone];
  switch (variable.ZoneValue) {
    case TZoneField::Turns:
      return zone.Turns;
    case TZoneField::StartDepth:
      return zone.StartDepth;
    case TZoneField::EndDepth:
      return zone.EndDepth;
    case TZoneField::Depth:
      // A taper has no single depth to report. With zone 2 running from 0.8 to 0.3 cm,
      // "zone2.depth" throws and points to zone2.start-depth and zone2.end-depth. Exact comparison
      // is enough for a depth set through SetZoneValue, which gives both ends the same number.
      if (zone.StartDepth != zone.EndDepth) {
        const std::string z = std::string(kZonePrefix) + std::to_string(variable.Zone + 1);
        throw TStudyError("Zone " + std::to_string(variable.Zone + 1) + " is a taper (depth " +
                          MessageNumber(zone.StartDepth) + " to " + MessageNumber(zone.EndDepth) + " cm): vary " + z +
                          ".start-depth or " + z + ".end-depth.");
      }
      return zone.StartDepth;
    case TZoneField::Barrel:
      // The profile's own barrel temperature is not used in its place: a zone that names none has
      // no value of its own to start from.
      if (!zone.BarrelTemperature)
        throw TStudyError("Zone " + std::to_string(variable.Zone + 1) +
                          " names no barrel temperature to vary from: give it one.");
      return *zone.BarrelTemperature;
  }
  return zone.Turns;
}

void SetZoneValue(TStudyDesign& design, const TVariable& variable, double value) {
  // A design without zones is given the default ones on the first write, since there is nothing in
  // Profile.Zones to edit until then.
  if (design.Profile.Zones.empty()) {
    // Checked before the zones are stored, so that a refused write, such as "zone2.turns" on a
    // design without zones, leaves the design unchanged.
    RequireZone(variable.Zone, 1, variable);
    // From here on ZonesOf returns these stored zones, so later changes to design.Inputs no longer
    // reach them. Inputs that should shape the zone must be set first.
    design.Profile.Zones = screw::DefaultZones(design.Inputs);
  }
  RequireZone(variable.Zone, design.Profile.Zones.size(), variable);
  screw::TZone& zone = design.Profile.Zones[variable.Zone];
  switch (variable.ZoneValue) {
    case TZoneField::Turns:
      zone.Turns = value;
      return;
    case TZoneField::Depth:
      // Writing sets both ends and so flattens a taper to one depth, although reading the depth of
      // that taper throws.
      zone.StartDepth = zone.EndDepth = value;
      return;
    case TZoneField::StartDepth:
      zone.StartDepth = value;
      return;
    case TZoneField::EndDepth:
      zone.EndDepth = value;
      return;
    case TZoneField::Barrel:
      // Gives the zone a barrel temperature of its own, so that a later read no longer throws.
      zone.BarrelTemperature = value;
      return;
  }
}

double ProfileValue(const TStudyDesign& design, TProfileVariable variable) {
  switch (variable) {
    case TProfileVariable::BarrelTemperature:
      // BarrelTemperature, like the two friction coefficients below, is optional and has no
      // default to fall back on, so reading it unset throws and names the option that sets it.
      if (!design.Profile.BarrelTemperature)
        throw TStudyError("The screw has no barrel temperature to vary from: give one (--barrel-temperature).");
      return *design.Profile.BarrelTemperature;
    case TProfileVariable::HeatTransfer:
      return design.Profile.HeatTransfer;
    case TProfileVariable::InletPressure:
      return design.Profile.InletPressure;
    case TProfileVariable::FrictionBarrel:
    case TProfileVariable::FrictionScrew: {
      const bool barrel = variable == TProfileVariable::FrictionBarrel;
      // Both branches are members of the same type, so the reference binds to the design's own
      // optional and copies nothing.
      const std::optional<double>& value =
          barrel ? design.Profile.Melting.Conveying.FrictionBarrel : design.Profile.Melting.Conveying.FrictionScrew;
      if (!value)
        throw TStudyError(barrel ? "The feed has no barrel friction coefficient to vary from: give one "
                                   "(--friction-barrel)."
                                 : "The feed has no screw friction coefficient to vary from: give one "
                                   "(--friction-screw).");
      return *value;
    }
    case TProfileVariable::ThroatStress:
      // Unlike the friction coefficients, an unset throat stress reads as the default and never
      // throws.
      return design.Profile.Melting.Conveying.ThroatStress.value_or(screw::kDefaultThroatStress);
  }
  return 0;
}

void SetProfileValue(TStudyDesign& design, TProfileVariable variable, double value) {
  // The temperature, the frictions and the throat stress are optional: writing one also marks it
  // as set, so ProfileValue can read back what was written here.
  switch (variable) {
    case TProfileVariable::BarrelTemperature:
      design.Profile.BarrelTemperature = value;
      return;
    case TProfileVariable::HeatTransfer:
      design.Profile.HeatTransfer = value;
      return;
    case TProfileVariable::InletPressure:
      design.Profile.InletPressure = value;
      return;
    case TProfileVariable::FrictionBarrel:
      design.Profile.Melting.Conveying.FrictionBarrel = value;
      return;
    case TProfileVariable::FrictionScrew:
      design.Profile.Melting.Conveying.FrictionScrew = value;
      return;
    case TProfileVariable::ThroatStress:
      design.Profile.Melting.Conveying.ThroatStress = value;
      return;
  }
}

}  // namespace

// The base class is built before Inputs_, so the message is made while `inputs` is still whole,
// and only then is the vector moved into the member.
TNoScrewError::TNoScrewError(std::vector<TNoScrewInput> inputs)
    : TStudyError(NoScrewMessage(inputs), TKind::NoScrew), Inputs_(std::move(inputs)) {}

std::string NoScrewMessage(const std::vector<TNoScrewInput>& inputs) {
  std::string message;
  for (const TNoScrewInput& input : inputs) {
    if (!message.empty()) message += ' ';
    message += NoScrewText(input, '.');
  }
  return message;
}

std::string NoScrewMessage(const TInputValues& inputs) { return NoScrewMessage(NoScrewInputs(inputs)); }

void RequireScrew(const TInputValues& inputs) {
  // The list is kept so that the error can carry the inputs themselves as well as their text; an
  // empty list means a screw, and nothing is thrown.
  std::vector<TNoScrewInput> noScrew = NoScrewInputs(inputs);
  if (!noScrew.empty()) throw TNoScrewError(std::move(noScrew));
}

std::vector<TNoScrewInput> NoScrewInputsBeyond(const TStudyDesign& design, const TVariable& varied) {
  std::vector<TNoScrewInput> inputs = NoScrewInputs(design.Inputs);
  // A die, melt, zone or profile variable changes none of the inputs, so varying it can mend none
  // of them and the full list stands.
  if (varied.Kind != TVariable::TKind::Input) return inputs;
  // Whether the value breaks `limit` and the limit is taken from the varied input.
  const auto breaksVaried = [&](const TNoScrewInput& input, const std::optional<TScrewLimit>& limit, bool upper) {
    // Only a limit computed from the varied input moves with it; one that is fixed or taken from
    // another input stays broken whatever value is tried.
    if (!limit || limit->Of != varied.Input) return false;
    // Written as "not within" and not as "beyond", so that a NaN, for which every ordered
    // comparison is false, counts as breaking the limit. With D = 9 the depth must be below 4.5: a
    // depth of 5 gives !(5 < 4.5), true, and is dropped from the list when D is varied.
    if (upper) return limit->Inclusive ? !(input.Value <= limit->Value) : !(input.Value < limit->Value);
    return limit->Inclusive ? !(input.Value >= limit->Value) : !(input.Value > limit->Value);
  };
  // Drops what the study may mend: the varied input itself, and an input that breaks a lower or
  // upper limit taken from it. What remains is out of range for the whole study.
  std::erase_if(inputs, [&](const TNoScrewInput& input) {
    return input.Input == varied.Input || breaksVaried(input, input.Lower, false) ||
           breaksVaried(input, input.Upper, true);
  });
  return inputs;
}

TVariable ParseVariable(std::string_view name) {
  TVariable variable;
  // Whole names are tried first, family by family, and the numbered zone and die names last. The
  // selector fields of the other kinds keep their defaults and mean nothing.
  if (const std::optional<TInput> input = InputByOptionName(name)) {
    variable.Kind = TVariable::TKind::Input;
    variable.Input = *input;
    return variable;
  }
  if (const std::optional<TMeltVariable> option = MeltVariableByName(name)) {
    variable.Kind = TVariable::TKind::Melt;
    variable.MeltOption = *option;
    return variable;
  }
  if (const std::optional<int> option = ByName(kProfileVariables, name)) {
    variable.Kind = TVariable::TKind::Profile;
    variable.ProfileOption = static_cast<TProfileVariable>(*option);
    return variable;
  }
  if (const std::optional<TMeltingVariable> option = MeltingVariableByName(name)) {
    variable.Kind = TVariable::TKind::Melting;
    variable.MeltingOption = *option;
    return variable;
  }
  const std::string unknown = "Unknown variable \"" + std::string(name) + "\": use an input (" + InputNames() +
                              "), a die's dimension such as die1.radius, a melt option (" +
                              std::string(melt::MeltVariableNames()) +
                              "), a zone's turns, depth, start-depth, end-depth or barrel such as zone2.turns, "
                              "barrel-temperature, heat-transfer, inlet-pressure, friction-barrel, friction-screw, "
                              "throat-stress, or a melting datum such as "
                              "melting-point or solid-density.";
  // From here a name is taken as a zone's, so "zonex" is answered with how zones are numbered and
  // not with the list of variables.
  if (name.starts_with(kZonePrefix)) {
    const std::optional<std::size_t> index = IndexAfter(name, kZonePrefix);
    if (!index) throw TStudyError("\"" + std::string(name) + "\": zones are numbered from 1, as in zone1.turns.");
    // IndexAfter has already found a dot, so find cannot fail here. The split is at the first dot:
    // "zone1.a.b" asks for the field "a.b", which no row matches.
    const std::string_view field = name.substr(name.find('.') + 1);
    const std::optional<int> value = ByName(kZoneFields, field);
    if (!value)
      throw TStudyError("\"" + std::string(name) + "\": a zone has no value \"" + std::string(field) +
                        "\" (turns, depth, start-depth, end-depth or barrel).");
    variable.Kind = TVariable::TKind::Zone;
    // "zone3" is stored as 2. Whether the screw has that zone is left to RequireZone, as no design
    // is known here.
    variable.Zone = *index - 1;
    variable.ZoneValue = static_cast<TZoneField>(*value);
    return variable;
  }
  if (!name.starts_with(kDiePrefix)) throw TStudyError(unknown);
  const std::size_t dot = name.find('.');
  // A name such as "diet" has the prefix but no dot, and is treated as unknown and not as a badly
  // numbered die.
  if (dot == std::string_view::npos) throw TStudyError(unknown);
  const std::string_view number = name.substr(kDiePrefix.size(), dot - kDiePrefix.size());
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
  // The same rules as IndexAfter: "die.radius", "die0.radius", "die01.radius" and "die2x.radius"
  // are all refused, so index - 1 below cannot wrap.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || number.front() == '0')
    throw TStudyError("\"" + std::string(name) + "\": dies are numbered from 1, as in die1.radius.");
  const std::string_view dimensionName = name.substr(dot + 1);
  // Any dimension known by name passes; DieOf later refuses one that the die's kind does not have.
  const std::optional<TDieDimension> dimension = DimensionByName(dimensionName);
  if (!dimension)
    throw TStudyError("\"" + std::string(name) + "\": a die has no dimension \"" + std::string(dimensionName) +
                      "\" (radius, length, width, height, outer, inner or K).");
  variable.Kind = TVariable::TKind::DieDimension;
  variable.Die = index - 1;
  variable.Dimension = *dimension;
  return variable;
}

std::string VariableName(const TVariable& variable) {
  // Needs no design and checks nothing, so error messages can name a variable whose die or zone
  // does not exist. A new kind must get its own test, since whatever is not caught falls through
  // to the die name at the end.
  if (variable.Kind == TVariable::TKind::Input) return std::string(InputField(variable.Input).OptionName);
  if (variable.Kind == TVariable::TKind::Melt) return std::string(MeltVariableName(variable.MeltOption));
  if (variable.Kind == TVariable::TKind::Profile)
    return std::string(NameOf(kProfileVariables, static_cast<int>(variable.ProfileOption)));
  if (variable.Kind == TVariable::TKind::Melting) return std::string(MeltingVariableInfo(variable.MeltingOption).Name);
  if (variable.Kind == TVariable::TKind::Zone)
    return std::string(kZonePrefix) + std::to_string(variable.Zone + 1) + "." +
           std::string(NameOf(kZoneFields, static_cast<int>(variable.ZoneValue)));
  return std::string(kDiePrefix) + std::to_string(variable.Die + 1) + "." +
         std::string(DimensionName(variable.Dimension));
}

double GetVariable(const TStudyDesign& design, const TVariable& variable) {
  if (variable.Kind == TVariable::TKind::Input) return design.Inputs[variable.Input];
  if (variable.Kind == TVariable::TKind::Melt) {
    // Must come before the read, which would otherwise hand a study the value of an option that
    // the chosen melt does not use.
    RequireModel(design, variable.MeltOption);
    return melt::MeltVariableValue(design.Melt, variable.MeltOption);
  }
  if (variable.Kind == TVariable::TKind::Zone) return ZoneValue(design, variable);
  if (variable.Kind == TVariable::TKind::Profile) return ProfileValue(design, variable.ProfileOption);
  if (variable.Kind == TVariable::TKind::Melting) {
    const TMeltingVariableInfo& info = MeltingVariableInfo(variable.MeltingOption);
    // Read through Melting.Value, whereas SetVariable writes to Melting.Given. An empty result
    // throws, with the option that would supply the datum.
    const std::optional<double> value = design.Profile.Melting.Value(info.Member);
    if (!value)
      throw TStudyError("The " + std::string(info.Named) + " is not set: give " + std::string(info.Option) + ".");
    return *value;
  }
  return DimensionValue(DieOf(design, variable), variable.Dimension);
}

void SetVariable(TStudyDesign& design, const TVariable& variable, double value) {
  if (variable.Kind == TVariable::TKind::Input) {
    // Stored without a range check: a study may pass through values that describe no screw, and
    // RequireScrew is the separate step that refuses them.
    design.Inputs[variable.Input] = value;
    return;
  }
  if (variable.Kind == TVariable::TKind::Melt) {
    RequireModel(design, variable.MeltOption);
    melt::MeltVariableInfo(variable.MeltOption).Set(design.Melt, value);
    return;
  }
  if (variable.Kind == TVariable::TKind::Zone) {
    SetZoneValue(design, variable, value);
    return;
  }
  if (variable.Kind == TVariable::TKind::Profile) {
    SetProfileValue(design, variable.ProfileOption, value);
    return;
  }
  if (variable.Kind == TVariable::TKind::Melting) {
    // Member is a pointer to a member of Given, so the table row picks the field to write and a
    // new melting datum needs no branch here.
    design.Profile.Melting.Given.*MeltingVariableInfo(variable.MeltingOption).Member = value;
    return;
  }
  // Called for its checks alone, as it returns a const reference. It must stay ahead of the next
  // line, which indexes design.Dies without checking.
  DieOf(design, variable);
  DimensionRef(design.Dies[variable.Die], variable.Dimension) = value;
}

std::optional<melt::TQuantity> InputQuantity(TInput input) {
  switch (input) {
    case TInput::BarrelDiameter:
    case TInput::ChannelDepth:
    case TInput::ScrewPitch:
    case TInput::FlightWidth:
      return melt::TQuantity::Length;
    case TInput::Viscosity:
      return melt::TQuantity::Viscosity;
    case TInput::Density:
      return melt::TQuantity::Density;
    case TInput::PressureDifference:
      return melt::TQuantity::Pressure;
    // Listed by name and not left to a default, so that a compiler which warns about missing
    // enumerators points here when TInput grows.
    case TInput::LengthRatio:
    case TInput::ScrewSpeed:
      break;
  }
  return std::nullopt;
}

std::optional<melt::TQuantity> VariableQuantity(const TVariable& variable) {
  switch (variable.Kind) {
    case TVariable::TKind::Input:
      return InputQuantity(variable.Input);
    case TVariable::TKind::DieDimension:
      return melt::DieDimensionInfo(variable.Dimension).Quantity;
    case TVariable::TKind::Zone:
      // A zone has three sorts of value: turns are a pure number, the barrel is a temperature, and
      // what is left, the three depths, are lengths.
      if (variable.ZoneValue == TZoneField::Turns) return std::nullopt;
      return variable.ZoneValue == TZoneField::Barrel ? melt::TQuantity::Temperature : melt::TQuantity::Length;
    case TVariable::TKind::Profile:
      if (variable.ProfileOption == TProfileVariable::BarrelTemperature) return melt::TQuantity::Temperature;
      if (variable.ProfileOption == TProfileVariable::InletPressure ||
          variable.ProfileOption == TProfileVariable::ThroatStress)
        return melt::TQuantity::Pressure;
      if (variable.ProfileOption == TProfileVariable::FrictionBarrel ||
          variable.ProfileOption == TProfileVariable::FrictionScrew)
        return std::nullopt;
      // Only HeatTransfer is left here. A profile variable added without a test above would be
      // converted as a heat transfer coefficient.
      return melt::TQuantity::HeatTransferCoefficient;
    case TVariable::TKind::Melting:
      return MeltingVariableInfo(variable.MeltingOption).Quantity;
    // Leaves the switch for the return below it, where the option's own table row gives the
    // quantity, or none for a pure number.
    case TVariable::TKind::Melt:
      break;
  }
  return melt::MeltVariableInfo(variable.MeltOption).Quantity;
}

double VariableToLegacy(const TVariable& variable, melt::TUnitSystem system, double value) {
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  // Without a quantity the value passes through as it is: 5 turns stay 5 in any unit system.
  return quantity ? melt::ToLegacy(*quantity, system, value) : value;
}

double VariableFromLegacy(const TVariable& variable, melt::TUnitSystem system, double value) {
  // Looks up the same quantity as VariableToLegacy, so the two directions agree on which variables
  // are converted and which pass through.
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  return quantity ? melt::FromLegacy(*quantity, system, value) : value;
}

std::string_view VariableUnit(const TVariable& variable, melt::TUnitSystem system) {
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  // The label goes with the number VariableFromLegacy returns for the same system; an empty view
  // marks a value that was not converted.
  return quantity ? melt::UnitLabel(*quantity, system) : std::string_view();
}

}  // namespace morvane::study
