#pragma once
// The melt models, one row each: its names, its parameters, what it needs and
// its viscosity law. Every layer that treats models differently reads the row
// (the checks, the channel's and the dies' flows, the command line's choices,
// a design file's and the library's keys, the window's model box and fields),
// so a new law is one row here and its law function.
//
//   const TMeltModelInfo& row = MeltModelInfo(TMeltModel::CarreauYasuda);
//   row.Name == "carreau-yasuda"; row.Title == "Carreau-Yasuda";
//   for (const TMeltParameter& p : row.Parameters) ...  // eta0, lambda, a, n, etaInf
//   row.Law(melt, 0)->Viscosity(100, 200);               // poise

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "melt/Melt.h"
#include "melt/MeltVariables.h"
#include "melt/ModelFit.h"
#include "melt/Viscosity.h"

namespace morvane::melt {

// How the screw's channel and the dies take a model's flow:
//   Newtonian  one viscosity, the design's, in the report's closed forms;
//   PowerLaw   the consistency m and flow index n, in the power law's closed
//              forms (in kgf units, as the report's);
//   General    the model's TViscosityLaw, by the flat-plate solution of any law.
enum class TFlowForm { Newtonian, PowerLaw, General };

// The first figure a window gives a parameter when its model is chosen, so
// that the choice alone changes no figure: none (the user's to give), the
// design's Newtonian viscosity, or a number.
enum class TParameterStart { Empty, DesignViscosity, Value };

// One of a model's own parameters: a melt option (its name is the design
// file's and the library's key; its caption, quantity and help are the
// option's, melt/MeltVariables.h).
struct TMeltParameter {
  TMeltVariable Variable;
  // Whether a material must hold it; one left out is 0 (its default).
  bool Required = true;
  TParameterStart Start = TParameterStart::Empty;
  double StartValue = 0;
};

// A figure a chart's title shows of the law: its symbol (UTF-8) and the option.
struct TMeltSummaryFigure {
  std::string_view Symbol;
  TMeltVariable Variable;
};

struct TMeltModelInfo {
  TMeltModel Model;
  std::string_view Name;    // "power-law": the command line's --melt, a design file's and the library's model
  std::string_view Title;   // "Power law": the window's model box
  std::string_view Phrase;  // "power law": the model inside a sentence or a title
  std::string_view Form;    // "power-law": its form in a message ("has no power-law form")
  // Its own parameters, in the order a design file writes them and a window
  // shows them (melt::kMeltVariablesShown).
  std::span<const TMeltParameter> Parameters;
  // What a chart's title shows of the law; none: the design's viscosity.
  std::span<const TMeltSummaryFigure> Summary;
  // Whether the law shifts with the temperature, exp(-b (T - T0)), and so
  // takes the reference temperature T0 and the sensitivity b.
  bool Shifts;
  // Whether the law has a viscosity only at a melt temperature (it has no
  // reference temperature of its own to flow at).
  bool NeedsTemperature;
  TFlowForm Flow;
  // The fit that gives this law from measured viscosities, none if no fit does.
  std::optional<TFitModel> Fit;
  // The law of a melt of this model (melt/Viscosity.h): `newtonianViscosity`
  // (poise) is the design's, which a Newtonian melt takes. Throws TMeltError
  // naming the first bad parameter.
  std::shared_ptr<const TViscosityLaw> (*Law)(const TMelt& melt, double newtonianViscosity);
  // Throws TMeltError naming the first bad parameter of its own (the melt's
  // temperatures are checked beside it: ValidateMelt).
  void (*Check)(const TMelt& melt);
};

// The laws and checks the rows name (melt/MeltModels.cpp).
std::shared_ptr<const TViscosityLaw> NewtonianLawOf(const TMelt& melt, double newtonianViscosity);
std::shared_ptr<const TViscosityLaw> PowerLawOf(const TMelt& melt, double newtonianViscosity);
std::shared_ptr<const TViscosityLaw> CarreauYasudaLawOf(const TMelt& melt, double newtonianViscosity);
std::shared_ptr<const TViscosityLaw> CrossWlfLawOf(const TMelt& melt, double newtonianViscosity);
void CheckNewtonian(const TMelt& melt);
void CheckPowerLaw(const TMelt& melt);
void CheckCarreauYasuda(const TMelt& melt);
void CheckCrossWlf(const TMelt& melt);

namespace detail {

inline constexpr TMeltParameter kPowerLawParameters[] = {
    {TMeltVariable::Consistency, true, TParameterStart::DesignViscosity},
    {TMeltVariable::FlowIndex, true, TParameterStart::Value, 1.0},
};
inline constexpr TMeltParameter kCarreauYasudaParameters[] = {
    {TMeltVariable::ZeroShearViscosity, true, TParameterStart::DesignViscosity},
    {TMeltVariable::RelaxationTime},
    {TMeltVariable::YasudaA},
    {TMeltVariable::FlowIndex, true, TParameterStart::Value, 1.0},
    {TMeltVariable::InfiniteShearViscosity, false, TParameterStart::Value, 0.0},
};
inline constexpr TMeltParameter kCrossWlfParameters[] = {
    {TMeltVariable::FlowIndex}, {TMeltVariable::CrossStress}, {TMeltVariable::WlfD1},
    {TMeltVariable::WlfD2},     {TMeltVariable::WlfA1},       {TMeltVariable::WlfA2},
};
inline constexpr TMeltSummaryFigure kPowerLawSummary[] = {{"m", TMeltVariable::Consistency},
                                                          {"n", TMeltVariable::FlowIndex}};
inline constexpr TMeltSummaryFigure kCarreauYasudaSummary[] = {{"\u03b7\u2080", TMeltVariable::ZeroShearViscosity},
                                                               {"\u03bb", TMeltVariable::RelaxationTime},
                                                               {"n", TMeltVariable::FlowIndex}};
inline constexpr TMeltSummaryFigure kCrossWlfSummary[] = {{"n", TMeltVariable::FlowIndex},
                                                          {"\u03c4*", TMeltVariable::CrossStress}};

}  // namespace detail

// In the order of melt::kMeltModels.
inline constexpr std::array<TMeltModelInfo, std::size(kMeltModels)> kMeltModelRows = {{
    {.Model = TMeltModel::Newtonian,
     .Name = "newtonian",
     .Title = "Newtonian",
     .Phrase = "Newtonian",
     .Form = "Newtonian",
     .Parameters = {},
     .Summary = {},
     .Shifts = true,
     .NeedsTemperature = false,
     .Flow = TFlowForm::Newtonian,
     .Fit = std::nullopt,
     .Law = &NewtonianLawOf,
     .Check = &CheckNewtonian},
    {.Model = TMeltModel::PowerLaw,
     .Name = "power-law",
     .Title = "Power law",
     .Phrase = "power law",
     .Form = "power-law",
     .Parameters = detail::kPowerLawParameters,
     .Summary = detail::kPowerLawSummary,
     .Shifts = true,
     .NeedsTemperature = false,
     .Flow = TFlowForm::PowerLaw,
     .Fit = TFitModel::PowerLaw,
     .Law = &PowerLawOf,
     .Check = &CheckPowerLaw},
    {.Model = TMeltModel::CarreauYasuda,
     .Name = "carreau-yasuda",
     .Title = "Carreau-Yasuda",
     .Phrase = "Carreau-Yasuda",
     .Form = "Carreau-Yasuda",
     .Parameters = detail::kCarreauYasudaParameters,
     .Summary = detail::kCarreauYasudaSummary,
     .Shifts = true,
     .NeedsTemperature = false,
     .Flow = TFlowForm::General,
     .Fit = TFitModel::CarreauYasuda,
     .Law = &CarreauYasudaLawOf,
     .Check = &CheckCarreauYasuda},
    {.Model = TMeltModel::CrossWlf,
     .Name = "cross-wlf",
     .Title = "Cross-WLF",
     .Phrase = "Cross-WLF",
     .Form = "Cross-WLF",
     .Parameters = detail::kCrossWlfParameters,
     .Summary = detail::kCrossWlfSummary,
     .Shifts = false,
     .NeedsTemperature = true,
     .Flow = TFlowForm::General,
     .Fit = TFitModel::CrossWlf,
     .Law = &CrossWlfLawOf,
     .Check = &CheckCrossWlf},
}};

constexpr bool RowsFollowModels() {
  for (std::size_t i = 0; i < kMeltModelRows.size(); ++i)
    if (kMeltModelRows[i].Model != kMeltModels[i]) return false;
  return true;
}
static_assert(RowsFollowModels(), "one row per melt model, in the order of kMeltModels");

constexpr const TMeltModelInfo& MeltModelInfo(TMeltModel model) {
  return kMeltModelRows[static_cast<std::size_t>(model)];
}

// The options every melt has whatever its law: its temperature, the flight
// clearance and the heat capacity.
constexpr bool IsMeltState(TMeltVariable variable) {
  return variable == TMeltVariable::MeltTemperature || variable == TMeltVariable::FlightClearance ||
         variable == TMeltVariable::HeatCapacity;
}

// The options of the shift exp(-b (T - T0)).
constexpr bool IsShiftParameter(TMeltVariable variable) {
  return variable == TMeltVariable::ReferenceTemperature || variable == TMeltVariable::TemperatureSensitivity;
}

// Whether a row's law takes the option: one of its parameters, the shift's
// where it shifts, or the melt's state.
constexpr bool RowUses(const TMeltModelInfo& row, TMeltVariable variable) {
  if (IsMeltState(variable)) return true;
  if (IsShiftParameter(variable)) return row.Shifts;
  for (const TMeltParameter& p : row.Parameters)
    if (p.Variable == variable) return true;
  return false;
}

// The models whose laws take the option (TMeltVariableInfo::Models).
constexpr TMeltModels ModelsUsing(TMeltVariable variable) {
  TMeltModels models = 0;
  for (const TMeltModelInfo& row : kMeltModelRows)
    if (RowUses(row, variable)) models |= ModelBit(row.Model);
  return models;
}

// The row's parameters and, where it shifts, T0 and b (neither required):
// what a material holds of the law, in the order a design file writes them.
std::vector<TMeltParameter> LawParameters(TMeltModel model);

// The model a fit gives.
TMeltModel MeltModelOfFit(TFitModel fit);

}  // namespace morvane::melt
