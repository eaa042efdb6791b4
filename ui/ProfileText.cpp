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
  return study::ProfileWarningText(
      w, [separator, units](TQuantity quantity, double legacy) { return Figure(quantity, legacy, separator, units); });
}

}  // namespace morvane::ui
