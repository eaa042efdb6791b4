/*
 * Turns raised status flags into a thrown TFloatFault. TFaultScope::Raise reduces the flags to one
 * kind, and the constructor derives both the message and the rule from that kind, so the two
 * agree.
 */
#include "model/FloatFault.h"

#include <cfenv>

namespace morvane {
std::string_view FaultKindText(TFaultKind kind) {
  switch (kind) {
    case TFaultKind::DivisionByZero:
      return "Floating point division by zero";
    case TFaultKind::InvalidOperation:
      return "Invalid floating point operation";
    case TFaultKind::Overflow:
      return "Floating point overflow";
  }
  return "Floating point fault";
}

namespace {

TFault::TRule FloatRule(TFaultKind kind) {
  switch (kind) {
    case TFaultKind::DivisionByZero:
      return TFault::TRule::DivisionByZero;
    case TFaultKind::InvalidOperation:
      return TFault::TRule::InvalidOperation;
    case TFaultKind::Overflow:
      return TFault::TRule::Overflow;
  }
  return TFault::TRule::None;
}

}  // namespace

// The base class is initialised first, so the message has copied `step` before Step_ moves from
// it.
TFloatFault::TFloatFault(TFaultKind kind, std::string step, const std::string& quantity)
    : TFault(TKind::FloatFault, std::string(FaultKindText(kind)) + " in " + step + " (" + quantity + ")."),
      FloatKind_(kind),
      Step_(std::move(step)) {
  SetRule(FloatRule(kind));
  SetField(quantity);
}

void ResetFloatingPointEnvironment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void TFaultScope::Raise(int raised, std::string_view quantity) const {
  // Several flags can come from one expression (1/0 followed by inf - inf);
  // the division by zero is then the cause, the invalid operation its echo.
  TFaultKind kind = TFaultKind::Overflow;
  if (raised & FE_DIVBYZERO)
    kind = TFaultKind::DivisionByZero;
  else if (raised & FE_INVALID)
    kind = TFaultKind::InvalidOperation;
  // Status flags are sticky: left raised, they would make a later test that opens no new scope
  // report this same fault again.
  std::feclearexcept(FE_ALL_EXCEPT);
  throw TFloatFault(kind, std::string(Step_), std::string(quantity));
}

}  // namespace morvane
