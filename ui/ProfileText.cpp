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

std::string ProfileNumber(double value, char separator) { return study::MessageNumberWith(value, separator); }

// A depth and the position along the screw in the user's length unit (in
// the report's units these read as the command line's).
std::string ScrewErrorText(const screw::TScrewError& e, char separator, melt::TUnitSystem units) {
  if (units == melt::TUnitSystem::Legacy) return study::ScrewErrorText(e, separator);
  return study::ScrewErrorText(e, separator, [separator, units](TQuantity quantity, double legacy) {
    return Figure(quantity, legacy, separator, units);
  });
}

std::string ProfileWarningText(const study::TProfileWarning& w, char separator, melt::TUnitSystem units) {
  return study::ProfileWarningText(
      w, [separator, units](TQuantity quantity, double legacy) { return Figure(quantity, legacy, separator, units); });
}

}  // namespace morvane::ui
