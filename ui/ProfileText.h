#pragma once
// The profile's messages as the window shows them: a screw error made from
// its fields, and a warning's sentence, in the user's units with the
// decimal separator of the fields. The sentences are the command line's
// (morvane-cli profile), with the window's unit symbols.
//
//   FaultText(e, Legacy, '.')
//     "Zone 2: A zone's channel depth must be above 0 (depth = -0.1)."
//   ProfileWarningText(w, '.', Legacy)
//     "Warning: the melt temperature reaches 251 °C, above its limit of 250 °C, at 90 cm along the screw (zone 3)."

#include <string>

#include "melt/Units.h"
#include "model/Fault.h"
#include "screw/ScrewError.h"
#include "study/ScrewProfile.h"

namespace morvane::ui {

// `value` to six significant digits, with `separator`.
std::string ProfileNumber(double value, char separator);

// The window's words for a core fault (model/Fault.h): the command line's
// sentence (study::FaultSentence) with the window's unit symbols.
//   FaultText(e, Legacy, '.')  "Zone 2: A zone's channel depth must be above 0 (depth = -0.1)."
std::string FaultText(const TFault& fault, melt::TUnitSystem units, char separator);

std::string ProfileWarningText(const study::TProfileWarning& warning, char separator, melt::TUnitSystem units);

// A melting datum given that the profile does not use, named by its field's
// caption (the command line's UnusedMeltingText names the option):
//   "Warning: Solid bulk density is not used: without a melting point the screw is fed with melt."
// With the feed set to melt that is the reason:
//   "Warning: Bulk density is not used: the screw is fed with melt (feed: melt)."
std::string UnusedMeltingText(study::TMeltingVariable variable, bool feedMelt = false);

// Where the bed melted, for the window's summary:
//   "Melting starts at 36 cm (turn 4) and is complete at 105.248 cm (turn 11.6944): 7.69418 turns."
//   "Melting starts at 36 cm (turn 4) and is not complete: solids reach the discharge (X/W = 0.517642 there)."
std::string MeltingSummary(const screw::TMeltingProfile& melting, double pitch, char separator,
                           melt::TUnitSystem units);

}  // namespace morvane::ui
