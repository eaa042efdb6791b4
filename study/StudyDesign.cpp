#include "study/StudyDesign.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

namespace morvane::study {
namespace {

constexpr std::string_view kDiePrefix = "die";

// A melt option belongs to some melt models only (the flow index and
// consistency to a power-law melt): varying it for another would change
// nothing, silently.
void RequireModel(const TStudyDesign& design, TMeltVariable variable) {
  const melt::TMeltVariableInfo& info = melt::MeltVariableInfo(variable);
  if (melt::UsesVariable(info, design.Melt.Melt.Model)) return;
  const std::string model(melt::MeltModelName(melt::OwnerModel(info)));
  throw TStudyError("The " + std::string(info.Name) + " belongs to a " + model + " melt: choose the " + model +
                    " melt model (--melt " + model + ").");
}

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
  const std::string name = VariableName(variable);
  if (variable.Die >= design.Dies.size())
    throw TStudyError("There is no die " + std::to_string(variable.Die + 1) + " for " + name + ": the design has " +
                      (design.Dies.empty()
                           ? std::string("no die")
                           : std::to_string(design.Dies.size()) + (design.Dies.size() == 1 ? " die" : " dies")) +
                      ".");
  const TDie& die = design.Dies[variable.Die];
  const std::vector<TDieDimension> dimensions = DimensionsOf(die.Kind);
  if (std::find(dimensions.begin(), dimensions.end(), variable.Dimension) == dimensions.end()) {
    std::string list;
    for (const TDieDimension d : dimensions)
      list += std::string(list.empty() ? "" : ", ") + std::string(DimensionName(d));
    throw TStudyError("Die " + std::to_string(variable.Die + 1) + " (" + std::string(DieKindName(die.Kind)) +
                      ") has no " + std::string(DimensionName(variable.Dimension)) + " (its dimensions: " + list +
                      ").");
  }
  return die;
}

}  // namespace

TNoScrewError::TNoScrewError(std::vector<TNoScrewInput> inputs)
    : TStudyError(NoScrewMessage(inputs)), Inputs_(std::move(inputs)) {}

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
  std::vector<TNoScrewInput> noScrew = NoScrewInputs(inputs);
  if (!noScrew.empty()) throw TNoScrewError(std::move(noScrew));
}

std::vector<TNoScrewInput> NoScrewInputsBeyond(const TStudyDesign& design, const TVariable& varied) {
  std::vector<TNoScrewInput> inputs = NoScrewInputs(design.Inputs);
  if (varied.Kind != TVariable::TKind::Input) return inputs;
  // Whether the value breaks `limit` and the limit is taken from the varied input.
  const auto breaksVaried = [&](const TNoScrewInput& input, const std::optional<TScrewLimit>& limit, bool upper) {
    if (!limit || limit->Of != varied.Input) return false;
    if (upper) return limit->Inclusive ? !(input.Value <= limit->Value) : !(input.Value < limit->Value);
    return limit->Inclusive ? !(input.Value >= limit->Value) : !(input.Value > limit->Value);
  };
  std::erase_if(inputs, [&](const TNoScrewInput& input) {
    return input.Input == varied.Input || breaksVaried(input, input.Lower, false) ||
           breaksVaried(input, input.Upper, true);
  });
  return inputs;
}

TVariable ParseVariable(std::string_view name) {
  TVariable variable;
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
  const std::string unknown = "Unknown variable \"" + std::string(name) + "\": use an input (" + InputNames() +
                              "), a die's dimension such as die1.radius, or a melt option (" +
                              std::string(melt::MeltVariableNames()) + ").";
  if (!name.starts_with(kDiePrefix)) throw TStudyError(unknown);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) throw TStudyError(unknown);
  const std::string_view number = name.substr(kDiePrefix.size(), dot - kDiePrefix.size());
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || number.front() == '0')
    throw TStudyError("\"" + std::string(name) + "\": dies are numbered from 1, as in die1.radius.");
  const std::string_view dimensionName = name.substr(dot + 1);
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
  if (variable.Kind == TVariable::TKind::Input) return std::string(InputField(variable.Input).OptionName);
  if (variable.Kind == TVariable::TKind::Melt) return std::string(MeltVariableName(variable.MeltOption));
  return std::string(kDiePrefix) + std::to_string(variable.Die + 1) + "." +
         std::string(DimensionName(variable.Dimension));
}

double GetVariable(const TStudyDesign& design, const TVariable& variable) {
  if (variable.Kind == TVariable::TKind::Input) return design.Inputs[variable.Input];
  if (variable.Kind == TVariable::TKind::Melt) {
    RequireModel(design, variable.MeltOption);
    return melt::MeltVariableValue(design.Melt, variable.MeltOption);
  }
  return DimensionValue(DieOf(design, variable), variable.Dimension);
}

void SetVariable(TStudyDesign& design, const TVariable& variable, double value) {
  if (variable.Kind == TVariable::TKind::Input) {
    design.Inputs[variable.Input] = value;
    return;
  }
  if (variable.Kind == TVariable::TKind::Melt) {
    RequireModel(design, variable.MeltOption);
    melt::MeltVariableInfo(variable.MeltOption).Set(design.Melt, value);
    return;
  }
  DieOf(design, variable);
  DimensionRef(design.Dies[variable.Die], variable.Dimension) = value;
}

std::optional<melt::TQuantity> VariableQuantity(const TVariable& variable) {
  switch (variable.Kind) {
    case TVariable::TKind::Input:
      return std::nullopt;
    case TVariable::TKind::DieDimension:
      return variable.Dimension == TDieDimension::K ? melt::TQuantity::Volume : melt::TQuantity::Length;
    case TVariable::TKind::Melt:
      break;
  }
  return melt::MeltVariableInfo(variable.MeltOption).Quantity;
}

double VariableToLegacy(const TVariable& variable, melt::TUnitSystem system, double value) {
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  return quantity ? melt::ToLegacy(*quantity, system, value) : value;
}

double VariableFromLegacy(const TVariable& variable, melt::TUnitSystem system, double value) {
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  return quantity ? melt::FromLegacy(*quantity, system, value) : value;
}

std::string_view VariableUnit(const TVariable& variable, melt::TUnitSystem system) {
  const std::optional<melt::TQuantity> quantity = VariableQuantity(variable);
  return quantity ? melt::UnitLabel(*quantity, system) : std::string_view();
}

}  // namespace morvane::study
