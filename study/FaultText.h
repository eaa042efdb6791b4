#pragma once
// The one sentence builder for a core fault (model/Fault.h), in the user's
// units: each front end calls it with its own style (cli::FaultText,
// ui::FaultText), so the command line and the window say the same thing.
//
//   a melt's refusal     "The melt's flow index must lie in (0, 1.5] (got 2)"
//                        "The melt temperature must be above absolute zero (got -500 degF)"
//   a die's refusal      "Die 2 (slit): the height must be a positive number, not -2."  (in mm under si)
//   a screw's fault      "Zone 2: A zone's channel depth must be above 0 (depth = -1 mm), at character 14."
//   any other fault      its text as it stands (a design file's, which speaks the file's units)
//
// A zone's value typed in the report's units is written as typed, without
// its unit; a depth, a step and a position along the screw are lengths.

#include <string>
#include <string_view>

#include "melt/Units.h"
#include "model/Fault.h"

namespace morvane::study {

struct TFaultStyle {
  melt::TUnitSystem Units = melt::TUnitSystem::Legacy;
  char Separator = '.';
  // A window's unit symbols (UTF-8: "°C", "kgf/cm²"), else the command
  // line's ASCII labels ("degC", "kgf/cm2").
  bool Symbols = false;
  // The command line names the option that gives a melting datum a profile lacks.
  bool NameOptions = false;
  // A die's refused figure and its bound as the user typed them in the
  // user's units (a window's fields), written instead of the converted
  // figures when not empty.
  std::string_view TypedValue = {};
  std::string_view TypedBound = {};
};

std::string FaultSentence(const TFault& fault, const TFaultStyle& style);

}  // namespace morvane::study
