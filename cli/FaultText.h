#pragma once
// The command line's words for a core fault (model/Fault.h): one sentence
// builder in the user's units (study::FaultSentence, ASCII unit labels,
// the option that gives a missing datum), and one map from a fault's kind
// to the exit status of README's table.

#include <string>

#include "melt/Units.h"
#include "model/Fault.h"

namespace morvane::cli {

std::string FaultText(const TFault& fault, melt::TUnitSystem units, char separator);

// 1 for a refused input (a value, a zone, the melt, a die, a design file, a
// material, no screw), 3 for a fault of the number range, 4 for a write that
// failed, 5 for no solution (no flow, no operating point, out of steps).
int FaultExitStatus(const TFault& fault);
// The outcome its status names in --json: "input-rejected", "fp-fault",
// "io-error", "no-solution".
const char* FaultOutcome(const TFault& fault);

}  // namespace morvane::cli
