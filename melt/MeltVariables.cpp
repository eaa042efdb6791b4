#include "melt/MeltVariables.h"

#include <string>

namespace morvane::melt {
namespace {

constexpr TMeltModels kPowerLaw = ModelBit(TMeltModel::PowerLaw);

// The names joined for messages, made once from the table.
std::string JoinNames() {
  std::string names;
  for (const TMeltVariableInfo& v : kMeltVariables) {
    if (!names.empty()) names += ", ";
    names += v.Name;
  }
  return names;
}

}  // namespace

const std::array<TMeltVariableInfo, kMeltVariableCount> kMeltVariables = {{
    {TMeltVariable::FlowIndex, "flow-index", "--flow-index", std::nullopt,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.FlowIndex; },
     [](TMeltOptions& o, double v) { o.Melt.FlowIndex = v; }, false, kPowerLaw,
     "Flow index n of a power-law melt, 0 < n <= 1.5", "Flow index n", "the flow index n",
     "Power law: 0 < n <= 1.5; n = 1 is a Newtonian melt."},
    {TMeltVariable::Consistency, "consistency", "--consistency", TQuantity::Consistency,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.Consistency; },
     [](TMeltOptions& o, double v) { o.Melt.Consistency = v; }, false, kPowerLaw,
     "Consistency m of a power-law melt: P s^(n-1) (legacy), Pa s^n (si), lbf s^n/in2 (us)", "Consistency m",
     "the consistency m", "Power law: the viscosity is m times the shear rate to the power n - 1."},
    {TMeltVariable::MeltTemperature, "melt-temperature", "--melt-temperature", TQuantity::Temperature,
     [](const TMeltOptions& o) { return o.Melt.Temperature; },
     [](TMeltOptions& o, double v) { o.Melt.Temperature = v; }, true, kEveryMeltModel,
     "Melt temperature T, degC (legacy, si) or degF (us): shifts the viscosity or consistency by "
     "exp(-b (T - T0))",
     "Melt temp. T", "the melt temperature T", "Empty: the melt is at its reference temperature (no shift)."},
    {TMeltVariable::ReferenceTemperature, "reference-temperature", "--reference-temperature", TQuantity::Temperature,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.ReferenceTemperature; },
     [](TMeltOptions& o, double v) { o.Melt.ReferenceTemperature = v; }, false, kEveryMeltModel,
     "Reference temperature T0 of the viscosity or consistency, degC or degF (us) (default 0 degC)",
     "Reference temp. T₀", "the reference temperature T0",
     "The temperature at which the viscosity or consistency is given."},
    {TMeltVariable::TemperatureSensitivity, "temperature-sensitivity", "--temperature-sensitivity",
     TQuantity::TemperatureSensitivity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.Melt.TemperatureSensitivity; },
     [](TMeltOptions& o, double v) { o.Melt.TemperatureSensitivity = v; }, false, kEveryMeltModel,
     "Temperature sensitivity b, 1/K or 1/degF (us) (default 0)", "Sensitivity b", "the temperature sensitivity b",
     "The viscosity or consistency is shifted by exp(-b (T - T0))."},
    {TMeltVariable::FlightClearance, "flight-clearance", "--flight-clearance", TQuantity::Length,
     [](const TMeltOptions& o) -> std::optional<double> { return o.FlightClearance; },
     [](TMeltOptions& o, double v) { o.FlightClearance = v; }, false, kEveryMeltModel,
     "Radial flight clearance delta, cm (legacy), mm (si), in (us): leakage back over the flights (default 0, "
     "none)",
     "Clearance δ", "the flight clearance δ", "0: no clearance, no leakage over the flights."},
    {TMeltVariable::HeatCapacity, "heat-capacity", "--heat-capacity", TQuantity::HeatCapacity,
     [](const TMeltOptions& o) -> std::optional<double> { return o.HeatCapacity; },
     [](TMeltOptions& o, double v) { o.HeatCapacity = v; }, false, kEveryMeltModel,
     "Specific heat capacity c_p, J/(g K) (legacy), kJ/(kg K) (si), Btu/(lb degF) (us) (default 2.0 J/(g K))",
     "Heat capacity cₚ", "the heat capacity cₚ", "For the adiabatic temperature rise of the melt."},
}};

const TMeltVariableInfo& MeltVariableInfo(TMeltVariable variable) {
  return kMeltVariables[static_cast<std::size_t>(variable)];
}

std::string_view MeltVariableName(TMeltVariable variable) { return MeltVariableInfo(variable).Name; }

std::optional<TMeltVariable> MeltVariableByName(std::string_view name) {
  for (const TMeltVariableInfo& v : kMeltVariables)
    if (v.Name == name) return v.Id;
  return std::nullopt;
}

std::string_view MeltVariableNames() {
  static const std::string names = JoinNames();
  return names;
}

bool UsesVariable(const TMeltVariableInfo& variable, TMeltModel model) {
  return (variable.Models & ModelBit(model)) != 0;
}

TMeltModel OwnerModel(const TMeltVariableInfo& variable) {
  for (const TMeltModel model : {TMeltModel::Newtonian, TMeltModel::PowerLaw})
    if (UsesVariable(variable, model)) return model;
  return TMeltModel::Newtonian;
}

double MeltVariableValue(const TMeltOptions& options, TMeltVariable variable) {
  return MeltVariableInfo(variable).Get(options).value_or(options.Melt.ReferenceTemperature);
}

}  // namespace morvane::melt
