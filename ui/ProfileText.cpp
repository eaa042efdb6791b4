/*
 * Turns a profile's figures, warnings and melting result into sentences for the user. Values
 * arrive in the report's units and are converted just before they are written, with number
 * formatting and most of the wording left to the study functions.
 */
#include "ui/ProfileText.h"

#include "study/FaultText.h"
#include "study/NumberFormat.h"

namespace morvane::ui {
namespace {

using melt::TQuantity;

// Expects the value in the report's units; one already converted would be converted twice.
std::string Figure(TQuantity quantity, double legacy, char separator, melt::TUnitSystem units) {
  return ProfileNumber(melt::FromLegacy(quantity, units, legacy), separator) + ' ' +
         std::string(melt::UnitSymbol(quantity, units));
}

}  // namespace

std::string ProfileNumber(double value, char separator) { return study::MessageNumberWith(value, separator); }

std::string FaultText(const TFault& fault, melt::TUnitSystem units, char separator) {
  return study::FaultSentence(fault, {.Units = units, .Separator = separator, .Symbols = true, .NameOptions = false});
}

std::string ProfileWarningText(const study::TProfileWarning& w, char separator, melt::TUnitSystem units) {
  // The study function supplies the sentence and calls back for its figures, which brings in the
  // user's units and separator.
  return study::ProfileWarningText(
      w, [separator, units](TQuantity quantity, double legacy) { return Figure(quantity, legacy, separator, units); },
      separator);
}

std::string UnusedMeltingText(study::TMeltingVariable variable, bool feedMelt) {
  if (feedMelt)
    return "Warning: " + std::string(study::MeltingVariableInfo(variable).Caption) +
           " is not used: the screw is fed with melt (feed: melt).";
  return "Warning: " + std::string(study::MeltingVariableInfo(variable).Caption) +
         " is not used: without a melting point the screw is fed with melt.";
}

// Positions and pitch are both in cm, so their quotient is in turns whatever unit is shown. A
// start at 27 and an end at 105.2 with a pitch of 9 are turns 3 and about 11.69, some 8.69 turns
// of melting. Without a positive pitch the turns are dropped.
std::string MeltingSummary(const screw::TMeltingProfile& m, double pitch, char separator, melt::TUnitSystem units) {
  const auto at = [&](double cm) {
    std::string text = Figure(TQuantity::Length, cm, separator, units);
    if (pitch > 0) text += " (turn " + ProfileNumber(cm / pitch, separator) + ")";
    return text;
  };
  std::string text = "Melting starts at " + at(m.Start);
  if (m.CompleteAt) {
    text += " and is complete at " + at(*m.CompleteAt);
    if (pitch > 0) text += ": " + ProfileNumber((*m.CompleteAt - m.Start) / pitch, separator) + " turns";
    return text + ".";
  }
  return text + " and is not complete: solids reach the discharge (X/W = " +
         ProfileNumber(m.SolidFractionAtDischarge, separator) + " there).";
}

}  // namespace morvane::ui
