#include "ui/ProfileText.h"

#include "study/NumberFormat.h"

namespace morvane::ui {
namespace {

using melt::TQuantity;

std::string Figure(TQuantity quantity, double legacy, char separator, melt::TUnitSystem units) {
  return ProfileNumber(melt::FromLegacy(quantity, units, legacy), separator) + ' ' +
         std::string(melt::UnitSymbol(quantity, units));
}

}  // namespace

std::string ProfileNumber(double value, char separator) {
  std::string text = study::MessageNumber(value);
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

// Zones counted from 1 at the hopper, characters from 1; a depth and the
// position along the screw in the user's length unit.
std::string ScrewErrorText(const screw::TScrewError& e, char separator, melt::TUnitSystem units) {
  std::string text;
  if (e.Zone()) text += "Zone " + std::to_string(*e.Zone() + 1) + ": ";
  text += e.what();
  if (e.Value()) {
    const bool length = e.Quantity() == "depth";
    text += " (" + e.Quantity() + " = " +
            (length && units != melt::TUnitSystem::Legacy ? Figure(TQuantity::Length, *e.Value(), separator, units)
                                                          : ProfileNumber(*e.Value(), separator)) +
            ")";
  }
  if (e.Offset()) text += ", at character " + std::to_string(*e.Offset() + 1);
  if (e.Position()) text += ", at " + Figure(TQuantity::Length, *e.Position(), separator, units) + " along the screw";
  return text + ".";
}

std::string ProfileWarningText(const study::TProfileWarning& w, char separator, melt::TUnitSystem units) {
  const auto length = [&](double cm) { return Figure(TQuantity::Length, cm, separator, units); };
  std::string where =
      w.Position == w.End ? "at " + length(w.Position) : "from " + length(w.Position) + " to " + length(w.End);
  where += " along the screw (zone" +
           (w.Zone == w.EndZone ? " " + std::to_string(w.Zone + 1)
                                : "s " + std::to_string(w.Zone + 1) + " to " + std::to_string(w.EndZone + 1)) +
           ")";
  const auto limit = [&](const char* what, TQuantity q) {
    return std::string("Warning: ") + what + " reaches " + Figure(q, w.Value, separator, units) +
           ", above its limit of " + Figure(q, w.Bound, separator, units) + ", " + where + ".";
  };
  switch (w.Kind) {
    case study::TProfileWarningKind::Temperature:
      return limit("the melt temperature", TQuantity::Temperature);
    case study::TProfileWarningKind::Pressure:
      return limit("the pressure", TQuantity::Pressure);
    case study::TProfileWarningKind::BackFlow:
      break;
  }
  return "Warning: the melt at the screw root flows back towards the hopper " + where + ".";
}

}  // namespace morvane::ui
