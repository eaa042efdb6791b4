/*
 * Builds the screw layer's errors and names their kinds. Both helpers end in the one constructor,
 * which passes kind and message to the base and then sets field and quantity; they return the
 * error, so a caller has to throw it itself.
 */
#include "screw/ScrewError.h"

namespace morvane::screw {

TScrewError::TScrewError(TScrewErrorKind kind, const std::string& message, std::string_view field,
                         std::optional<melt::TQuantity> quantity)
    : TFaultFields<TScrewError>(kind, message) {
  SetField(field);
  SetQuantity(quantity);
}

std::string_view ScrewErrorKindName(TScrewErrorKind kind) {
  switch (kind) {
    case TScrewErrorKind::Zone:
      return "zone";
    case TScrewErrorKind::Input:
      return "input";
    case TScrewErrorKind::Melt:
      return "melt";
    case TScrewErrorKind::NotFinite:
      return "not-finite";
    case TScrewErrorKind::NoSolution:
      return "no-solution";
    case TScrewErrorKind::StepLimit:
      return "step-limit";
    default:
      break;
  }
  // A kind outside the six cases still gets a name, so naming a kind does not throw.
  return "unknown";
}

TScrewError NumericScrewError(melt::TNumericFailure failure, std::string_view what, std::string_view field,
                              std::optional<melt::TQuantity> quantity) {
  std::string message(what);
  message += ": ";
  message += melt::NumericFailureText(failure);
  return TScrewError(
      failure == melt::TNumericFailure::Integrator ? TScrewErrorKind::StepLimit : TScrewErrorKind::NoSolution, message,
      field, quantity);
}

TScrewError CannotDeliver(const std::string& why, double largestOutput) {
  // The constructor takes no value, so the rate is attached afterwards, apart from the message.
  return TScrewError(TScrewErrorKind::NoSolution, why, kLargestOutput, melt::TQuantity::MassFlow)
      .WithValue(largestOutput);
}

}  // namespace morvane::screw
