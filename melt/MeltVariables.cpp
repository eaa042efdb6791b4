/*
 * Holds the table of melt options and answers questions about it: a row by its enumerator or its
 * name, the models an option belongs to, and the value in effect. A front end takes a row, reads
 * or writes a TMeltOptions through the row's Get and Set, and asks UsesVariable whether the option
 * matters for the melt's model. Which models take an option is not written here but computed from
 * kMeltModelRows, so the two tables cannot disagree on it. The name lists for messages are built
 * from the same rows; those that never change are kept in function statics.
 */
#include "melt/MeltVariables.h"

#include <string>

#include "melt/MeltModels.h"

namespace morvane::melt {
namespace {

// "a, b or c".
std::string JoinModels(TMeltModels models) {
  // Two passes over the models: the first counts the members of the set, the second writes them,
  // because " or " may stand only before the last name. `left` is the number of names still to
  // write, the current one included. For newtonian, power-law and carreau-yasuda it runs 3, 2, 1,
  // which gives "newtonian", then ", power-law", then " or carreau-yasuda". A single model is
  // written with no separator, and an empty set gives an empty string. The names follow the order
  // of the rows, not that of the bits' arrival.
  std::string names;
  unsigned left = 0;
  for (const TMeltModelInfo& row : kMeltModelRows) left += (models & ModelBit(row.Model)) != 0 ? 1 : 0;
  for (const TMeltModelInfo& row : kMeltModelRows) {
    if ((models & ModelBit(row.Model)) == 0) continue;
    // Tested before `left` is lowered, so 1 means that this name is the last.
    if (!names.empty()) names += left == 1 ? " or " : ", ";
    names += row.Name;
    --left;
  }
  return names;
}

// The names joined for messages, made once from the table.
std::string JoinNames() {
  // The separator goes before each name but the first, so no trailing ", " has to be cut off.
  std::string names;
  for (const TMeltVariableInfo& v : kMeltVariables) {
    if (!names.empty()) names += ", ";
    names += v.Name;
  }
  return names;
}

}  // namespace

// The rows must stay in the order of TMeltVariable, since MeltVariableInfo takes the enumerator as
// the index and does not compare Id. Most getters state their return type: a lambda returning a
// bare double would not convert to the Get pointer. The melt temperature and D2 return their field
// as it is, already an optional, and so can report none. Set stores the number unchecked, so
// ranges named in the texts are not enforced here. The column after Set is Optional, true for the
// melt temperature alone.
const std::array<TMeltVariableInfo, kMeltVariableCount> kMeltVariables = {{
    {TMeltVariable::FlowIndex, "flow-index", "--flow-index", std::nullopt,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.FlowIndex; },
     [](TMeltOptions& o, double v) { o.Melt.FlowIndex = v; }, false, ModelsUsing(TMeltVariable::FlowIndex),
     "Flow index n of a power-law, Carreau-Yasuda or Cross-WLF melt, a pure number, 0 < n <= 1.5", "Flow index n",
     "the flow index n", "0 < n <= 1.5; a power law with n = 1 is a Newtonian melt."},
    {TMeltVariable::Consistency, "consistency", "--consistency", TQuantity::Consistency,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.Consistency; },
     [](TMeltOptions& o, double v) { o.Melt.Consistency = v; }, false, ModelsUsing(TMeltVariable::Consistency),
     "Consistency m of a power-law melt", "Consistency m", "the consistency m",
     "Power law: the viscosity is m times the shear rate to the power n - 1."},
    {TMeltVariable::MeltTemperature, "melt-temperature", "--melt-temperature", TQuantity::Temperature,
     [](const TMeltOptions& o) { return o.Melt.Temperature; },
     [](TMeltOptions& o, double v) { o.Melt.Temperature = v; }, true, ModelsUsing(TMeltVariable::MeltTemperature),
     "Melt temperature T: shifts the viscosity or consistency by exp(-b (T - T0)); a Cross-WLF melt needs it (its "
     "viscosity at T)",
     "Melt temp. T", "the melt temperature T",
     "Empty: the melt is at its reference temperature (no shift); a Cross-WLF melt needs it."},
    {TMeltVariable::ReferenceTemperature, "reference-temperature", "--reference-temperature", TQuantity::Temperature,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.ReferenceTemperature; },
     [](TMeltOptions& o, double v) { o.Melt.ReferenceTemperature = v; }, false,
     ModelsUsing(TMeltVariable::ReferenceTemperature),
     "Reference temperature T0 of the viscosity or consistency: a temperature sensitivity needs it (or a "
     "material's or design file's)",
     "Reference temp. T₀", "the reference temperature T0",
     "The temperature at which the viscosity or consistency is given."},
    {TMeltVariable::TemperatureSensitivity, "temperature-sensitivity", "--temperature-sensitivity",
     TQuantity::TemperatureSensitivity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.TemperatureSensitivity; },
     [](TMeltOptions& o, double v) { o.Melt.TemperatureSensitivity = v; }, false,
     ModelsUsing(TMeltVariable::TemperatureSensitivity), "Temperature sensitivity b (default 0)", "Sensitivity b",
     "the temperature sensitivity b", "The viscosity or consistency is shifted by exp(-b (T - T0))."},
    {TMeltVariable::FlightClearance, "flight-clearance", "--flight-clearance", TQuantity::Length,
     [](const TMeltOptions& o) -> std::optional<double> { return o.FlightClearance; },
     [](TMeltOptions& o, double v) { o.FlightClearance = v; }, false, ModelsUsing(TMeltVariable::FlightClearance),
     "Radial flight clearance delta: leakage back over the flights (default 0, none)", "Clearance δ",
     "the flight clearance δ", "0: no clearance, no leakage over the flights."},
    {TMeltVariable::HeatCapacity, "heat-capacity", "--heat-capacity", TQuantity::HeatCapacity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.HeatCapacity; },
     [](TMeltOptions& o, double v) { o.HeatCapacity = v; }, false, ModelsUsing(TMeltVariable::HeatCapacity),
     "Specific heat capacity c_p (default 2.0 J/(g K))", "Heat capacity cₚ", "the heat capacity cₚ",
     "For the adiabatic temperature rise of the melt."},
    {TMeltVariable::ZeroShearViscosity, "zero-shear-viscosity", "--zero-shear-viscosity", TQuantity::Viscosity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.ZeroShearViscosity; },
     [](TMeltOptions& o, double v) { o.Melt.ZeroShearViscosity = v; }, false,
     ModelsUsing(TMeltVariable::ZeroShearViscosity), "Zero-shear viscosity eta0 of a Carreau-Yasuda melt at T0",
     "Zero-shear visc. η₀", "the zero-shear viscosity η₀",
     "Carreau-Yasuda: the viscosity at rest, at the reference temperature."},
    {TMeltVariable::RelaxationTime, "relaxation-time", "--relaxation-time", TQuantity::Time,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.RelaxationTime; },
     [](TMeltOptions& o, double v) { o.Melt.RelaxationTime = v; }, false, ModelsUsing(TMeltVariable::RelaxationTime),
     "Relaxation time lambda of a Carreau-Yasuda melt at T0", "Relaxation time λ", "the relaxation time λ",
     "Carreau-Yasuda: 1/λ is about the shear rate where the melt starts to thin."},
    {TMeltVariable::YasudaA, "yasuda-a", "--yasuda-a", std::nullopt,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.YasudaA; },
     [](TMeltOptions& o, double v) { o.Melt.YasudaA = v; }, false, ModelsUsing(TMeltVariable::YasudaA),
     "Yasuda exponent a of a Carreau-Yasuda melt, above 0 (2: the Carreau melt)", "Yasuda exponent a",
     "the Yasuda exponent a", "Carreau-Yasuda: how sharp the bend from the plateau to the power law is (2: Carreau)."},
    {TMeltVariable::InfiniteShearViscosity, "infinite-shear-viscosity", "--infinite-shear-viscosity",
     TQuantity::Viscosity, [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.InfiniteShearViscosity; },
     [](TMeltOptions& o, double v) { o.Melt.InfiniteShearViscosity = v; }, false,
     ModelsUsing(TMeltVariable::InfiniteShearViscosity),
     "Infinite-shear viscosity etaInf of a Carreau-Yasuda melt (default 0)", "Infinite-shear visc. η∞",
     "the infinite-shear viscosity η∞",
     "Carreau-Yasuda: the viscosity the melt tends to at high shear rates; 0 for most melts."},
    {TMeltVariable::CrossStress, "cross-stress", "--cross-stress", TQuantity::Stress,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.CrossStress; },
     [](TMeltOptions& o, double v) { o.Melt.CrossStress = v; }, false, ModelsUsing(TMeltVariable::CrossStress),
     "Critical stress tau* of a Cross-WLF melt", "Cross stress τ*", "the Cross stress τ*",
     "Cross-WLF: the shear stress where the melt turns from Newtonian to shear thinning."},
    {TMeltVariable::WlfD1, "wlf-d1", "--wlf-d1", TQuantity::Viscosity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.WlfD1; },
     [](TMeltOptions& o, double v) { o.Melt.WlfD1 = v; }, false, ModelsUsing(TMeltVariable::WlfD1),
     "WLF D1 of a Cross-WLF melt, its zero-shear viscosity at D2", "WLF D₁", "the WLF D₁",
     "Cross-WLF: η₀(T) = D₁ exp(−A₁ (T − D₂)/(A₂ + T − D₂))."},
    {TMeltVariable::WlfD2, "wlf-d2", "--wlf-d2", TQuantity::Temperature,
     [](const TMeltOptions& o) { return o.Melt.WlfD2; }, [](TMeltOptions& o, double v) { o.Melt.WlfD2 = v; }, false,
     ModelsUsing(TMeltVariable::WlfD2), "WLF D2 of a Cross-WLF melt: the melt temperature must be above it", "WLF D₂",
     "the WLF D₂", "Cross-WLF: the temperature below which the law is not defined (about the glass transition)."},
    {TMeltVariable::WlfA1, "wlf-a1", "--wlf-a1", std::nullopt,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.WlfA1; },
     [](TMeltOptions& o, double v) { o.Melt.WlfA1 = v; }, false, ModelsUsing(TMeltVariable::WlfA1),
     "WLF A1 of a Cross-WLF melt, above 0", "WLF A₁", "the WLF A₁", "Cross-WLF: a pure number."},
    {TMeltVariable::WlfA2, "wlf-a2", "--wlf-a2", TQuantity::TemperatureDifference,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.WlfA2; },
     [](TMeltOptions& o, double v) { o.Melt.WlfA2 = v; }, false, ModelsUsing(TMeltVariable::WlfA2),
     "WLF A2 of a Cross-WLF melt, above 0", "WLF A₂", "the WLF A₂", "Cross-WLF: a temperature difference."},
}};

// A direct index with no bounds check: the argument must be one of the enumerators. The reference
// is into the table itself and stays valid for the whole run.
const TMeltVariableInfo& MeltVariableInfo(TMeltVariable variable) {
  return kMeltVariables[static_cast<std::size_t>(variable)];
}

std::string_view MeltVariableName(TMeltVariable variable) { return MeltVariableInfo(variable).Name; }

// Compares the whole name, case included, and against Name rather than Option: "flow-index" is
// found, "--flow-index" is not. An unknown name is an ordinary result, none, left to the caller to
// report.
std::optional<TMeltVariable> MeltVariableByName(std::string_view name) {
  for (const TMeltVariableInfo& v : kMeltVariables)
    if (v.Name == name) return v.Id;
  return std::nullopt;
}

std::string_view MeltVariableNames() {
  // Static because the function returns a view: the text must outlive the call. It is built on the
  // first call, and the language guarantees that this happens once even with several threads.
  static const std::string names = JoinNames();
  return names;
}

bool UsesVariable(const TMeltVariableInfo& variable, TMeltModel model) {
  return (variable.Models & ModelBit(model)) != 0;
}

// The order of kMeltModelRows decides when several models share an option: the flow index gives
// the power law, though Carreau-Yasuda and Cross-WLF take it too, and the temperature sensitivity
// gives Newtonian. Reordering the models would change the answer.
TMeltModel OwnerModel(const TMeltVariableInfo& variable) {
  for (const TMeltModelInfo& row : kMeltModelRows)
    if (UsesVariable(variable, row.Model)) return row.Model;
  // Reached only for a row whose Models is empty; each option in the table has at least one model.
  return TMeltModel::Newtonian;
}

// Builds a new string at each call, as the set differs from option to option.
std::string OwnerModelNames(const TMeltVariableInfo& variable) { return JoinModels(variable.Models); }

std::string_view MeltModelNames() {
  // Kept in a static for the view returned, as in MeltVariableNames.
  static const std::string names = JoinModels(kEveryMeltModel);
  return names;
}

double MeltVariableValue(const TMeltOptions& options, TMeltVariable variable) {
  // The fallback acts only where Get reports none. With T unset and T0 = 200 the melt temperature
  // reads 200, so T - T0 is 0 and the shift factor exp(0) is 1. An option that holds a value, 0
  // included, is returned as held.
  return MeltVariableInfo(variable).Get(options).value_or(options.Melt.ReferenceTemperature);
}

std::optional<TMissingMeltVariable> MissingReferenceTemperature(TMeltModel model, double sensitivity,
                                                                bool referenceStated) {
  // Any one of the three is enough to need no reference. With b = 0 the factor is 1 whatever T0
  // is; a negative b shifts as well and needs T0 like a positive one. The last test reads the
  // option's models, so a Cross-WLF melt, whose row does not shift, passes even with b set.
  if (referenceStated || sensitivity == 0 ||
      !UsesVariable(MeltVariableInfo(TMeltVariable::TemperatureSensitivity), model))
    return std::nullopt;
  // The struct's default members already name the pair, T0 missing and b needing it. The type has
  // to be written out: a bare `{}` would return an empty optional, which means that nothing is
  // missing.
  return TMissingMeltVariable{};
}

}  // namespace morvane::melt
