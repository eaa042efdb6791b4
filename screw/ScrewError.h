#pragma once
// The screw layer's one error type: what went wrong (a kind and a plain
// message without numbers), which quantity, and where: the zone (counted
// from 0 at the hopper), the character in a zone's text, or the axial
// position along the screw. Front ends make their own text from these.
//
//   try { ParseZone("turns=4,depth=-1", 9.0); }
//   catch (const TScrewError& e) {
//     e.Kind() == TScrewErrorKind::Zone, e.Quantity() == "depth", *e.Value() == -1, *e.Offset() == 14
//   }

#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "melt/NumericFailure.h"

namespace morvane::screw {

enum class TScrewErrorKind {
  Zone,        // a zone's text or values
  Input,       // a design value or an option
  Melt,        // the melt refused a shear rate, temperature or gradient
  NotFinite,   // a figure of the march left the number range
  NoSolution,  // no flow meets the condition (discharge pressure, dies)
  StepLimit,   // the march needs more steps than it is allowed
};

class TScrewError : public std::runtime_error {
 public:
  TScrewError(TScrewErrorKind kind, const std::string& message, std::string_view quantity = {});

  TScrewErrorKind Kind() const { return Kind_; }
  // The quantity concerned: "depth", "turns", "pressure gradient", ...
  const std::string& Quantity() const { return Quantity_; }
  std::optional<double> Value() const { return Value_; }
  std::optional<std::size_t> Zone() const { return Zone_; }
  std::optional<std::size_t> Offset() const { return Offset_; }
  std::optional<double> Position() const { return Position_; }  // axial, cm

  // A value that is not finite is never carried: the error names the quantity alone.
  TScrewError& WithValue(double value) {
    if (std::isfinite(value)) Value_ = value;
    return *this;
  }
  TScrewError& InZone(std::size_t zone) {
    Zone_ = zone;
    return *this;
  }
  TScrewError& AtOffset(std::size_t offset) {
    Offset_ = offset;
    return *this;
  }
  TScrewError& AtPosition(double position) {
    Position_ = position;
    return *this;
  }

 private:
  TScrewErrorKind Kind_;
  std::string Quantity_;
  std::optional<double> Value_;
  std::optional<std::size_t> Zone_;
  std::optional<std::size_t> Offset_;
  std::optional<double> Position_;
};

// "zone", "input", "melt", "not-finite", "no-solution", "step-limit".
std::string_view ScrewErrorKindName(TScrewErrorKind kind);

// A numeric library's failure in one of the screw's solves as the screw's
// own error: an integrator without a step small enough is StepLimit, any
// other failure NoSolution. The message is `what` and the failure's words:
//   NumericScrewError(TNumericFailure::NoConvergence, "No pressure gradient carries this flow", "pressure gradient")
//   what() == "No pressure gradient carries this flow: its search does not converge"
TScrewError NumericScrewError(melt::TNumericFailure failure, std::string_view what, std::string_view quantity);

}  // namespace morvane::screw
