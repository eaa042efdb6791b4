#pragma once
// The screw layer's fault (model/Fault.h): what went wrong (a kind and a
// plain message without numbers), which field and its quantity, and where:
// the zone (counted from 0 at the hopper), the character in a zone's text,
// or the axial position along the screw. Front ends make their own text
// from these.
//
//   try { ParseZone("turns=4,depth=-1", 9.0); }
//   catch (const TScrewError& e) {
//     e.Kind() == TScrewErrorKind::Zone, e.Field() == "depth", e.Quantity() == TQuantity::Length,
//     *e.Value() == -1, *e.Offset() == 14
//   }

#include <optional>
#include <string>
#include <string_view>

#include "melt/NumericFailure.h"
#include "melt/Units.h"
#include "model/Fault.h"

namespace morvane::screw {

// The kinds a screw's fault has: Zone (a zone's text or values), Input (a
// design value or an option), Melt (the melt refused a shear rate,
// temperature or gradient), NotFinite (a figure of the march left the
// number range), NoSolution (no flow meets the condition: discharge
// pressure, dies), StepLimit (the march needs more steps than it is allowed).
using TScrewErrorKind = TFault::TKind;

class TScrewError : public TFaultFields<TScrewError> {
 public:
  // `field` names what is wrong ("depth", "turns", "pressure gradient"),
  // `quantity` its value's quantity.
  TScrewError(TScrewErrorKind kind, const std::string& message, std::string_view field = {},
              std::optional<melt::TQuantity> quantity = std::nullopt);
};

// "zone", "input", "melt", "not-finite", "no-solution", "step-limit".
std::string_view ScrewErrorKindName(TScrewErrorKind kind);

// A numeric library's failure in one of the screw's solves as the screw's
// own error: an integrator without a step small enough is StepLimit, any
// other failure NoSolution. The message is `what` and the failure's words:
//   NumericScrewError(TNumericFailure::NoConvergence, "No pressure gradient carries this flow", "pressure gradient")
//   what() == "No pressure gradient carries this flow: its search does not converge"
TScrewError NumericScrewError(melt::TNumericFailure failure, std::string_view what, std::string_view field,
                              std::optional<melt::TQuantity> quantity = std::nullopt);

// The field of a refusal that names the most the screw delivers.
inline constexpr std::string_view kLargestOutput = "largest output";

// The screw cannot deliver an output (a rate above what it conveys at the
// condition, starve fed or flood fed): NoSolution, `why` its message, and
// the largest output it delivers (kg/hr) as the value of kLargestOutput.
TScrewError CannotDeliver(const std::string& why, double largestOutput);

}  // namespace morvane::screw
