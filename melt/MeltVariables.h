#pragma once
// The melt's options, one row each: what the studies vary, the command line
// sets, a design file holds and the window's melt panel shows. Each front end
// iterates over this table, so a new option (a new melt model's parameter) is
// one row here.
//
//   for (const TMeltVariableInfo& v : kMeltVariables)
//     if (UsesVariable(v, options.Melt.Model)) std::cout << v.Name << '\n';   // "flow-index", ...
//   MeltVariableInfo(TMeltVariable::FlightClearance).Set(options, 0.02);

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "melt/Analysis.h"
#include "melt/Melt.h"
#include "melt/Units.h"

namespace morvane::melt {

// In the order of the command line's options.
enum class TMeltVariable {
  FlowIndex,
  Consistency,
  MeltTemperature,
  ReferenceTemperature,
  TemperatureSensitivity,
  FlightClearance,
  HeatCapacity,
  ZeroShearViscosity,
  RelaxationTime,
  YasudaA,
  InfiniteShearViscosity,
  CrossStress,
  WlfD1,
  WlfD2,
  WlfA1,
  WlfA2,
};
inline constexpr std::size_t kMeltVariableCount = 16;

// A set of melt models, one bit each.
using TMeltModels = unsigned;
constexpr TMeltModels ModelBit(TMeltModel model) { return 1u << static_cast<unsigned>(model); }
inline constexpr TMeltModels kEveryMeltModel = (1u << std::size(kMeltModels)) - 1;

struct TMeltVariableInfo {
  TMeltVariable Id;
  std::string_view Name;    // "flow-index": a study's variable, a design file's key
  std::string_view Option;  // "--flow-index"
  // The kind of quantity, for entering and showing it in a unit system; none
  // for a pure number.
  std::optional<TQuantity> Quantity;
  // The value held, none when not set (the melt temperature: no temperature
  // shift; a Cross-WLF melt's D2 until it is given); and setting it.
  std::optional<double> (*Get)(const TMeltOptions& options);
  void (*Set)(TMeltOptions& options, double value);
  // Whether it may be left unset (a window's empty field).
  bool Optional;
  // The melt models the option belongs to (melt::ModelsUsing, from the
  // models' rows): setting it for another model would change nothing.
  TMeltModels Models;
  // The command line's help, before its quantity and units (QuantityUnitsText).
  std::string_view Help;
  // For a window: the caption before the unit, the option as a message names
  // it, and a tool tip (UTF-8).
  std::string_view Caption;
  std::string_view Named;
  std::string_view Tip;
};

// The options in the order of TMeltVariable.
extern const std::array<TMeltVariableInfo, kMeltVariableCount> kMeltVariables;

// The order a design file writes them and a window shows them: a model's own
// parameters first, the consistency m before the flow index n (Carreau-Yasuda:
// eta0, lambda, a, n, etaInf; Cross-WLF: n, tau*, D1, D2, A1, A2).
inline constexpr std::array<TMeltVariable, kMeltVariableCount> kMeltVariablesShown = {
    TMeltVariable::Consistency,
    TMeltVariable::ZeroShearViscosity,
    TMeltVariable::RelaxationTime,
    TMeltVariable::YasudaA,
    TMeltVariable::FlowIndex,
    TMeltVariable::InfiniteShearViscosity,
    TMeltVariable::CrossStress,
    TMeltVariable::WlfD1,
    TMeltVariable::WlfD2,
    TMeltVariable::WlfA1,
    TMeltVariable::WlfA2,
    TMeltVariable::MeltTemperature,
    TMeltVariable::ReferenceTemperature,
    TMeltVariable::TemperatureSensitivity,
    TMeltVariable::FlightClearance,
    TMeltVariable::HeatCapacity,
};

const TMeltVariableInfo& MeltVariableInfo(TMeltVariable variable);
std::string_view MeltVariableName(TMeltVariable variable);
// The variable by its name (exactly as MeltVariableName gives it), or none.
std::optional<TMeltVariable> MeltVariableByName(std::string_view name);
// The names in table order, separated by ", ": "flow-index, consistency, ...".
std::string_view MeltVariableNames();

bool UsesVariable(const TMeltVariableInfo& variable, TMeltModel model);
// The first melt model the variable belongs to: the one to name when a melt
// of another model is given it.
TMeltModel OwnerModel(const TMeltVariableInfo& variable);
// The models the variable belongs to, named for a message: "power-law",
// "newtonian, power-law or carreau-yasuda".
std::string OwnerModelNames(const TMeltVariableInfo& variable);
// Every melt model's name, for a message or a help text: "newtonian,
// power-law, carreau-yasuda or cross-wlf".
std::string_view MeltModelNames();

// The value in effect: a melt temperature that is not set is the reference
// temperature (no shift).
double MeltVariableValue(const TMeltOptions& options, TMeltVariable variable);

// The rule of a temperature shift's reference: a sensitivity b other than 0
// shifts the viscosity from a reference temperature T0 that someone stated
// (given, or the material's law), never from an unstated 0 degC. The
// variable missing and the one that needs it, for each front end to name in
// its own words; none where nothing is missing: b is 0, T0 is stated, or the
// model has no such shift (Cross-WLF follows its own law).
struct TMissingMeltVariable {
  TMeltVariable Missing = TMeltVariable::ReferenceTemperature;
  TMeltVariable NeededBy = TMeltVariable::TemperatureSensitivity;
  bool operator==(const TMissingMeltVariable&) const = default;
};
std::optional<TMissingMeltVariable> MissingReferenceTemperature(TMeltModel model, double sensitivity,
                                                                bool referenceStated);

}  // namespace morvane::melt
