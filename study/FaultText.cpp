#include "study/FaultText.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "melt/Die.h"
#include "melt/Melt.h"
#include "model/NumberText.h"
#include "screw/ScrewError.h"
#include "study/MeltingSettings.h"
#include "study/NumberFormat.h"
#include "study/ScrewProfile.h"

namespace morvane::study {
namespace {

using melt::TQuantity;
using melt::TUnitSystem;

bool IsScrewKind(TFault::TKind kind) {
  switch (kind) {
    case TFault::TKind::Zone:
    case TFault::TKind::Input:
    case TFault::TKind::Melt:
    case TFault::TKind::NotFinite:
    case TFault::TKind::NoSolution:
    case TFault::TKind::StepLimit:
      return true;
    default:
      return false;
  }
}

// A screw's fault from its fields: the zone counted from 1 at the hopper,
// the character from 1, numbers with `sep` as the decimal separator. A
// length (a depth, a step of the march, the position along the screw) is
// written by `length` when given, else as cm; any other figure with a
// quantity by `figure`.
//   "Zone 2: A zone's channel depth must be above 0 (depth = -1), at character 14."
std::string ScrewErrorText(const TFault& error, char sep, const TFigureText& length, const TFigureText& figure) {
  const auto number = [sep](double value) { return MessageNumberWith(value, sep); };
  std::string text;
  if (error.Zone()) text += "Zone " + std::to_string(*error.Zone() + 1) + ": ";
  text += error.what();
  if (error.Value()) {
    const std::optional<melt::TQuantity> quantity = error.Quantity();
    std::string value;
    if (quantity == melt::TQuantity::Length)
      value = length ? length(*quantity, *error.Value()) : number(*error.Value());
    else if (quantity && figure)
      value = figure(*quantity, *error.Value());
    else
      value = number(*error.Value());
    text += " (" + error.Field() + " = " + value + ")";
  }
  if (error.Offset()) text += ", at character " + std::to_string(*error.Offset() + 1);
  if (error.Position()) {
    text += ", at " +
            (length ? length(melt::TQuantity::Length, *error.Position()) : number(*error.Position()) + " cm") +
            " along the screw";
  }
  return text + ".";
}

std::string ScrewSentence(const TFault& e, const TFaultStyle& style) {
  if (style.NameOptions && e.Kind() == TFault::TKind::Input && !e.Value()) {
    if (const TMeltingVariableInfo* datum = MeltingVariableNamed(e.Field()))
      return std::string(e.what()) + ": give " + std::string(datum->Option) + ".";
  }
  const TFigureText figure = [&style](TQuantity quantity, double legacy) {
    return MessageNumberWith(melt::FromLegacy(quantity, style.Units, legacy), style.Separator) + ' ' +
           std::string(style.Symbols ? melt::UnitSymbol(quantity, style.Units)
                                     : melt::UnitLabel(quantity, style.Units));
  };
  // A length in the report's units reads as cm without its unit; every
  // other figure names its unit, a zone's barrel temperature too.
  const TFigureText length = style.Units == TUnitSystem::Legacy ? TFigureText() : figure;
  return ScrewErrorText(e, style.Separator, length, figure);
}

// A die's refusal from the fault's fields: the die (Subject), the dimension
// (Field) and its figures, converted from cm (cm3) to the user's system.
std::string DieSentence(const TFault& e, const TFaultStyle& style) {
  const std::optional<melt::TDieDimension> dimension = melt::DimensionByName(e.Field());
  const TQuantity quantity = e.Quantity().value_or(TQuantity::Length);
  const auto number = [&](std::optional<double> cm, std::string_view typed) {
    if (!typed.empty()) return std::string(typed);
    const double value = cm.value_or(std::nan(""));
    if (style.Units == TUnitSystem::Legacy || !std::isfinite(value)) return ShortestNumber(value);
    return ConvertedText(melt::FromLegacy(quantity, style.Units, value));
  };
  const std::string value = number(e.Value(), style.TypedValue);
  const std::string k = "(K = " + value + " " + std::string(melt::UnitLabel(TQuantity::Volume, style.Units)) + ")";
  const std::string described(dimension ? melt::DieDimensionInfo(*dimension).Described : std::string_view("it"));
  switch (e.Rule()) {
    case TFault::TRule::NotPositive:
      return e.Subject() + ": " + described + " must be a positive number, not " + value + ".";
    case TFault::TRule::InnerNotBelowOuter:
      return e.Subject() + ": " + described + " (" + value + ") must be less than the outer radius (" +
             number(e.Bound(), style.TypedBound) + ").";
    case TFault::TRule::OutOfRange:
      return e.Subject() + ": its conductance is out of range " + k + "; check its dimensions.";
    case TFault::TRule::SeriesOutOfRange:
      return "The dies in series have a conductance out of range " + k + "; check their dimensions.";
    case TFault::TRule::ParallelOutOfRange:
      return "The dies in parallel have a conductance out of range " + k + "; check their dimensions.";
    default:
      break;
  }
  return e.what();
}

}  // namespace

std::string FaultSentence(const TFault& fault, const TFaultStyle& style) {
  if (fault.Kind() == TFault::TKind::Die && fault.Rule() != TFault::TRule::None) return DieSentence(fault, style);
  if (fault.Kind() == TFault::TKind::Melt && fault.Rule() != TFault::TRule::None)
    return melt::MeltRefusalText(fault, style.Units);
  // The melt's own text, which names no field: its figures are in it.
  if (fault.Kind() == TFault::TKind::Melt && fault.Field().empty() && !fault.Value()) return fault.what();
  if (IsScrewKind(fault.Kind())) return ScrewSentence(fault, style);
  return fault.what();
}

}  // namespace morvane::study
