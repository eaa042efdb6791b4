#include "study/FaultText.h"

#include <optional>

#include "melt/Melt.h"
#include "screw/ScrewError.h"
#include "study/Die.h"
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
  const bool legacy = style.Units == TUnitSystem::Legacy;
  // A length in the report's units reads as cm without its unit; a zone's
  // text typed in them keeps every value as typed.
  const TFigureText length = legacy ? TFigureText() : figure;
  const TFigureText other = legacy && e.Offset() ? TFigureText() : figure;
  return ScrewErrorText(e, style.Separator, length, other);
}

}  // namespace

std::string FaultSentence(const TFault& fault, const TFaultStyle& style) {
  if (fault.Kind() == TFault::TKind::Die) {
    if (const auto* die = dynamic_cast<const TDieError*>(&fault)) return DieRefusalText(die->Refusal(), style.Units);
  }
  if (fault.Kind() == TFault::TKind::Melt && fault.Rule() != TFault::TRule::None)
    return melt::MeltRefusalText(fault, style.Units);
  if (IsScrewKind(fault.Kind())) return ScrewSentence(fault, style);
  return fault.what();
}

}  // namespace morvane::study
